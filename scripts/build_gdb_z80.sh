#!/bin/sh
# Builds upstream GDB for the Z80 from Debian's gdb source package, once, into a directory of
# its own (build/gdb-z80 by default), and prints the path of the gdb binary. A build that is
# there already is used as it is.
#     scripts/build_gdb_z80.sh [directory]
set -e
dir=$(mkdir -p "${1:-build/gdb-z80}" && cd "${1:-build/gdb-z80}" && pwd)
gdb="$dir/obj/gdb/gdb"
if [ -x "$gdb" ]; then
    echo "$gdb"
    exit 0
fi
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

"$(dirname "$0")/setup.sh" gdb >&2

cd "$dir"
if [ ! -d source ]; then
    # The source package needs a deb-src entry with the URIs, suites and keyring of the deb one.
    if ! apt-get source --print-uris gdb >/dev/null 2>&1; then
        src=/etc/apt/sources.list.d/vexo-debian-src.sources
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee "$src" >/dev/null
        else
            grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $sudo tee "${src%.sources}.list" >/dev/null
        fi
        $sudo apt-get update -q >&2
    fi
    rm -rf unpack && mkdir unpack
    (cd unpack && apt-get source gdb >&2)
    mv "$(find unpack -mindepth 1 -maxdepth 1 -type d | head -n 1)" source
    rm -rf unpack
fi
mkdir -p obj
cd obj
if [ ! -f Makefile ]; then
    ../source/configure --target=z80-unknown-elf --disable-sim --disable-werror --without-python \
        --disable-nls --with-expat --disable-gdbserver --disable-ld --disable-gas --disable-gprof \
        --disable-binutils >&2
fi
make -j "${JOBS:-8}" all-gdb >&2
echo "$gdb"
