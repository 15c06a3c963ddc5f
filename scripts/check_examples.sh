#!/bin/sh
# Builds the examples from their sources and checks them: every assembled HEX equals the one
# shipped beside its source, the C examples, run headless, show what they should, and the C
# Makefile template builds a project of its own.
#     scripts/check_examples.sh VEXO-BINARY
# Without pasmo or SDCC the check is skipped (exit 0), unless CI is set: there it fails.
set -u
vexo=${1:?usage: check_examples.sh VEXO-BINARY}
case $vexo in /*) ;; *) vexo=$(pwd)/$vexo ;; esac
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
sh "$here/scripts/build_examples.sh" "$out" >/dev/null
status=$?
if [ "$status" -eq 3 ]; then
    [ -n "${CI:-}" ] && exit 1
    echo "skipped: pasmo or sdcc is missing"
    exit 0
fi
[ "$status" -eq 0 ] || exit 1
failed=0
for source in "$here"/examples/*.asm; do
    name=$(basename "$source" .asm)
    if ! cmp -s "$out/$name.hex" "$here/examples/$name.hex"; then
        echo "examples/$name.hex differs from what pasmo makes of examples/$name.asm"
        failed=1
    fi
done
# The C example greets, counts two keys and ends at RETURN.
cd "$out"
if ! "$vexo" -headless=yes -frames=300 -lcd_text=screen.txt -keys='{wait 10}a{wait 5}b{wait 5}{return}' \
        hello.hex 100 >run.txt 2>&1; then
    echo "the C example's run failed:"; cat run.txt
    failed=1
fi
# (the face is no character of the font: its two cells read as ?)
printf 'HELLO FROM C! ??\n\nKEYS: 2\nRETURN ENDS\n\n\n\n' >expected.txt
if ! cmp -s screen.txt expected.txt; then
    echo "the C example shows:"; cat screen.txt
    failed=1
fi
# The second one shows each key with its value and character, drawn inside a frame.
if ! "$vexo" -headless=yes -frames=300 -lcd_text=screen.txt -keys='{wait 10}a{wait 5}{return}' \
        keys.hex 100 >run.txt 2>&1; then
    echo "the C example keys' run failed:"; cat run.txt
    failed=1
fi
printf '%s\n' '????????????????????????' '?KEYS, RETURN ENDS     ?' '????????????????????????' \
    '?VALUE 9    CHAR A     ?' '?COUNT 1               ?' '????????????????????????' '' >expected.txt
if ! cmp -s screen.txt expected.txt; then
    echo "the C example keys shows:"; cat screen.txt
    failed=1
fi
# The Makefile for a project of one's own builds into the project's build/ and leaves the
# sources alone.
mkdir project
cp "$here/examples/c/keys.c" project/
if ! make -s -C project -f "$here/examples/c/Makefile" PROGRAM=keys >make.txt 2>&1; then
    echo "the Makefile template failed:"; cat make.txt
    failed=1
elif [ "$(ls project)" != "$(printf 'build\nkeys.c')" ] || ! cmp -s project/build/keys.hex keys.hex; then
    echo "the Makefile template left: $(ls project)"
    failed=1
fi
[ "$failed" -eq 0 ] && echo "examples: the HEX files match their sources, the C examples run, the Makefile builds"
exit "$failed"
