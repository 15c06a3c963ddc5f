#!/bin/sh
# Checks the machine library: no writable static object (nothing in .data or .bss; .data.rel.ro
# is read-only once relocated), no reference to SDL, and no call out of the machine into the
# program's front-end (every vexo symbol it uses is defined in it or in the other libraries
# given, the CPU core). Prints what it finds and exits 1 when there is any.
set -u
library=${1:?usage: check_machine_lib.sh LIBRARY.a [LIBRARY.a ...]}
for file in "$@"; do
    [ -f "$file" ] || { echo "check_machine_lib: no library $file" >&2; exit 2; }
done
writable=$(objdump -t "$library" 2>/dev/null |
    awk '/^[0-9a-f]+ / && NF >= 4 {
             section = $(NF - 2)
             if ((section ~ /^\.(data|bss|tdata|tbss)(\.|$)/) && section !~ /^\.data\.rel\.ro/ &&
                 $NF !~ /^(\.|DW\.ref\.|__gxx_personality)/) print section, $NF
         }' | c++filt | sort -u)
sdl=$(nm -u "$library" 2>/dev/null | awk '$2 ~ /^SDL_/ {print $2}' | sort -u)
defined=$(mktemp)
used=$(mktemp)
trap 'rm -f "$defined" "$used"' EXIT
nm --defined-only "$@" 2>/dev/null | awk 'NF >= 3 {print $3}' | sort -u >"$defined"
nm -u "$library" 2>/dev/null | awk '{print $NF}' | grep '^_ZN4vexo\|^_ZNK4vexo\|^_ZZN4vexo' | sort -u >"$used"
outside=$(comm -23 "$used" "$defined" | c++filt)
status=0
if [ -n "$writable" ]; then
    echo "writable static objects in $library:"
    echo "$writable" | sed 's/^/  /'
    status=1
fi
if [ -n "$sdl" ]; then
    echo "SDL calls in $library:"
    echo "$sdl" | sed 's/^/  /'
    status=1
fi
if [ -n "$outside" ]; then
    echo "calls from $library into the front-end:"
    echo "$outside" | sed 's/^/  /'
    status=1
fi
[ $status -eq 0 ] && echo "$library: no writable static objects, no SDL, nothing of the front-end"
exit $status
