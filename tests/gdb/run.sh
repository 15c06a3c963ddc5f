#!/bin/bash
# make test-gdb: upstream GDB for the Z80 (built once from Debian's source package, into the
# build directory) debugs session.asm in vexo, with the commands of session.gdb, and each result
# the session must show is looked for in what gdb printed.
#     tests/gdb/run.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
gdb=$("$here/../../scripts/build_gdb_z80.sh" "$build/gdb-z80" | tail -n 1) || exit 1
work=$(mktemp -d)
trap 'kill "$vexo" 2>/dev/null; rm -rf "$work"' EXIT
pasmo --hex "$here/session.asm" "$work/session.hex" >/dev/null || exit 1

cd "$work"
"$build/vexo" -headless=yes -pace=no -gdb_port=0 -ram_path=ram.txt session.hex 100 >vexo.out 2>vexo.err &
vexo=$!
port=""
for _ in $(seq 500); do
    port=$(sed -n 's/^gdb: listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' vexo.err)
    [ -n "$port" ] && break
    sleep 0.01
done
[ -n "$port" ] || { echo "vexo: no debugger port"; cat vexo.err; exit 1; }

# One -ex a line: an error in one command (GDB 13.1's own, see the README) leaves the others.
args=()
while IFS= read -r line; do args+=(-ex "${line/PORT/$port}"); done <"$here/session.gdb"
start=$(date +%s.%N)
timeout 300 "$gdb" -nx -batch "${args[@]}" >gdb.out 2>&1
wait "$vexo"
status=$?
end=$(date +%s.%N)

failed=0
expect() {
    if ! grep -qF -- "$1" gdb.out; then
        echo "vexo: gdb did not show: $1"
        failed=1
    fi
}
expect "pc             0x100               0x100"
expect "ir             0x0                 0"
expect "Breakpoint 1, 0x00000106 in ?? ()"
expect $'0x7000:\t0x05\t0x00\t0x00'
expect "pc             0x120               0x120"          # stepi into the program's own call
expect "pc             0x109               0x109"          # and back out of it
expect $'0x7000:\t0x05\t0x00\t0x06'
expect "Breakpoint 2, 0x00000110 in ?? ()"
expect "pc             0xbfee              0xbfee"         # stepi into the routine at BFEE
expect $'0xbfee:\t0xc9'                                    # which reads as RET
expect "pc             0x113               0x113"          # stepi over it: performed
expect "bc             0x0                 0"              # B counted down by the routine
expect "Hardware watchpoint 3: *(char *)0x7001"
expect "New value = -86 '\\252'"
expect "pc             0x118               0x118"          # after the watched store
expect "[Inferior 1 (Remote target) detached]"
[ "$status" = 0 ] || { echo "vexo: exit status $status after the detach"; failed=1; }
awk -v a="$start" -v b="$end" 'BEGIN { printf "vexo: the gdb session took %.1f s\n", b - a }'
if [ "$failed" != 0 ]; then
    echo "---- gdb's output"
    cat gdb.out
    echo "---- vexo's standard error"
    cat vexo.err
    exit 1
fi
echo "vexo: the gdb session showed everything it should"
