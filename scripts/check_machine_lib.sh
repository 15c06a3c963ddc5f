#!/bin/sh
# Checks a static library of the emulated machine: no writable static object (nothing in .data
# or .bss; .data.rel.ro is read-only once relocated) and no reference to SDL. Prints what it
# finds and exits 1 when there is any.
set -u
library=${1:?usage: check_machine_lib.sh LIBRARY.a}
[ -f "$library" ] || { echo "check_machine_lib: no library $library" >&2; exit 2; }
writable=$(objdump -t "$library" 2>/dev/null |
    awk '/^[0-9a-f]+ / && NF >= 4 {
             section = $(NF - 2)
             if ((section ~ /^\.(data|bss|tdata|tbss)(\.|$)/) && section !~ /^\.data\.rel\.ro/ &&
                 $NF !~ /^(\.|DW\.ref\.|__gxx_personality)/) print section, $NF
         }' | c++filt | sort -u)
sdl=$(nm -u "$library" 2>/dev/null | awk '$2 ~ /^SDL_/ {print $2}' | sort -u)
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
[ $status -eq 0 ] && echo "$library: no writable static objects, no SDL"
exit $status
