#!/bin/sh
# Installs the Debian packages vexo builds with, but only those that are missing.
set -e
# xvfb and xdotool: the end-to-end tests drive a real window with them.
packages="cmake ninja-build g++ pkg-config libsdl1.2-compat-dev libgtest-dev libbenchmark-dev libpng-dev xvfb xdotool"
# "setup.sh fuzz": also what the fuzz targets are built with; "setup.sh examples": also the
# assembler and the C compiler the examples are built with (make examples, make test).
[ "${1:-}" = fuzz ] && packages="$packages clang libclang-rt-14-dev"
[ "${1:-}" = examples ] && packages="$packages pasmo sdcc"
missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0
echo "vexo: installing$missing"
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    echo "vexo: installing these needs root or sudo:$missing" >&2
    exit 1
fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $missing
