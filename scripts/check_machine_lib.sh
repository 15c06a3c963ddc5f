#!/bin/sh
# Checks the machine library, the archives given before "--": no writable static object
# (nothing in .data or .bss; .data.rel.ro is read-only once relocated), no reference to SDL, and
# no call out of the machine into the program's front-end (every vexo symbol they use is defined
# in them or in the archives given after "--", the operating system's layer). Prints what it
# finds and exits 1 when there is any.
set -u
usage="usage: check_machine_lib.sh LIBRARY.a ... [-- BELOW.a ...]"
[ $# -gt 0 ] || { echo "$usage" >&2; exit 2; }
checked=
all=
below=0
for file in "$@"; do
    if [ "$file" = "--" ]; then below=1; continue; fi
    [ -f "$file" ] || { echo "check_machine_lib: no library $file" >&2; exit 2; }
    all="$all $file"
    [ $below -eq 1 ] || checked="$checked $file"
done
[ -n "$checked" ] || { echo "$usage" >&2; exit 2; }
writable=$(objdump -t $checked 2>/dev/null |
    awk '/^[0-9a-f]+ / && NF >= 4 {
             section = $(NF - 2)
             if ((section ~ /^\.(data|bss|tdata|tbss)(\.|$)/) && section !~ /^\.data\.rel\.ro/ &&
                 $NF !~ /^(\.|DW\.ref\.|__gxx_personality)/) print section, $NF
         }' | c++filt | sort -u)
sdl=$(nm -u $checked 2>/dev/null | awk '$2 ~ /^SDL_/ {print $2}' | sort -u)
defined=$(mktemp)
used=$(mktemp)
trap 'rm -f "$defined" "$used"' EXIT
nm --defined-only $all 2>/dev/null | awk 'NF >= 3 {print $3}' | sort -u >"$defined"
nm -u $checked 2>/dev/null | awk '{print $NF}' | grep '^_ZN4vexo\|^_ZNK4vexo\|^_ZZN4vexo' | sort -u >"$used"
outside=$(comm -23 "$used" "$defined" | c++filt)
status=0
if [ -n "$writable" ]; then
    echo "writable static objects in the machine library:"
    echo "$writable" | sed 's/^/  /'
    status=1
fi
if [ -n "$sdl" ]; then
    echo "SDL calls in the machine library:"
    echo "$sdl" | sed 's/^/  /'
    status=1
fi
if [ -n "$outside" ]; then
    echo "calls from the machine library into the front-end:"
    echo "$outside" | sed 's/^/  /'
    status=1
fi
[ $status -eq 0 ] && echo "the machine library: no writable static objects, no SDL, nothing of the front-end"
exit $status
