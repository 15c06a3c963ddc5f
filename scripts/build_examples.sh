#!/bin/sh
# Builds the examples into a directory as Intel HEX: each examples/*.asm with pasmo, and the C
# examples with SDCC (their start-up file and the ROM routines' wrappers first).
#     scripts/build_examples.sh [OUT-DIRECTORY]      (default: build/examples)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/build/examples}
mkdir -p "$out"
for tool in pasmo sdcc sdasz80; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "vexo: building the examples needs $tool (the Debian packages pasmo and sdcc;" \
             "scripts/setup.sh test installs them)" >&2
        exit 3
    fi
done
for source in "$here"/examples/*.asm; do
    name=$(basename "$source" .asm)
    pasmo --hex "$source" "$out/$name.hex"
done
# C: the start-up file sits at 0100h, where a run starts; the code follows it.
c="$here/examples/c"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sdasz80 -o "$work/crt0.rel" "$c/crt0.s"
sdasz80 -o "$work/pocket_s.rel" "$c/pocket.s"
sdcc -mz80 --no-std-crt0 -I"$c" -c -o "$work/pocket.rel" "$c/pocket.c"
for name in hello keys; do
    sdcc -mz80 --no-std-crt0 -I"$c" -c -o "$work/$name.rel" "$c/$name.c"
    sdcc -mz80 --no-std-crt0 --code-loc 0x0140 --data-loc 0 -o "$work/$name.ihx" \
        "$work/crt0.rel" "$work/pocket_s.rel" "$work/pocket.rel" "$work/$name.rel"
    cp "$work/$name.ihx" "$out/$name.hex"
done
echo "vexo: examples built in $out"
