#!/bin/sh
# Runs every fuzz target of a fuzz build side by side for the same time, starting from the seed
# files in tests/fuzz/corpus/<target>/ (with the words in tests/fuzz/<target>.dict, where there
# is one) and from what earlier runs learned, and prints a table of the executions per target.
# A target that crashes (or breaks one of its properties, hangs or runs out of memory) leaves
# its input in <build>/fuzz-run/artifacts/ and fails the run.
#
#   tests/fuzz/run.sh BUILD_DIR SECONDS
set -u
build=$(cd "$1" && pwd)
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
seeds=$here/corpus
work=$build/fuzz-run
rm -rf "$work/logs" "$work/tmp"
mkdir -p "$work/logs" "$work/tmp" "$work/artifacts"

# name, program, seed directory, settings. The icon reader runs twice: on a true-colour display
# and on an 8-bit one, where it builds a palette.
runs="disasm:fuzz_disasm:disasm:
cpu:fuzz_cpu:cpu:
hex:fuzz_hex:hex:
config:fuzz_config:config:
xpm:fuzz_xpm:xpm:VEXO_FUZZ_XPM_DEPTH=32
xpm-8bit:fuzz_xpm:xpm:VEXO_FUZZ_XPM_DEPTH=8
key_script:fuzz_key_script:key_script:
gdb:fuzz_gdb:gdb:
state:fuzz_state:state:"

echo "vexo: fuzzing each target for $seconds s"
pids=""
for run in $runs; do
    name=${run%%:*}; rest=${run#*:}
    program=${rest%%:*}; rest=${rest#*:}
    seed=${rest%%:*}; setting=${rest#*:}
    if [ ! -x "$build/$program" ]; then
        echo "vexo: $build/$program is missing" >&2
        exit 1
    fi
    mkdir -p "$work/corpus/$name"
    dictionary=""
    [ -f "$here/$seed.dict" ] && dictionary="-dict=$here/$seed.dict"
    # Corpus paths are absolute: a target may work in a directory of its own.
    ( cd "$work/tmp" && env TMPDIR="$work/tmp" $setting "$build/$program" -max_total_time="$seconds" -timeout=30 $dictionary \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/$name-" "$work/corpus/$name" "$seeds/$seed" \
        >"$work/logs/$name.log" 2>&1; echo $? >"$work/logs/$name.status" ) &
    pids="$pids $!"
done
wait $pids

failed=0
printf '%-12s %12s %10s %8s  %s\n' target executions "exec/s" corpus result
for run in $runs; do
    name=${run%%:*}
    log=$work/logs/$name.log
    status=$(cat "$work/logs/$name.status" 2>/dev/null || echo 1)
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    units=$(ls "$work/corpus/$name" | wc -l)
    if [ "$status" = 0 ]; then
        result=ok
    else
        failed=1
        artifact=$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)
        result="FAILED (status $status) ${artifact:-see $log}"
    fi
    printf '%-12s %12s %10s %8s  %s\n' "$name" "${executions:-?}" "${rate:-?}" "$units" "$result"
done
if [ "$failed" != 0 ]; then
    for run in $runs; do
        name=${run%%:*}
        [ "$(cat "$work/logs/$name.status" 2>/dev/null)" = 0 ] && continue
        echo "---- $name: end of $work/logs/$name.log"
        grep -v '^#[0-9]' "$work/logs/$name.log" | tail -n 40
    done
    exit 1
fi
