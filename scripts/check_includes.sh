#!/bin/sh
# Holds every include of the sources to the folders' order: a file includes only headers of its
# own folder or of the folders below it, so no folder reaches up and no two folders include each
# other. The Python module is written against the core header alone: it includes no other
# header of ours. Prints each include that points up, and exits 1 when there is any.
set -u
src=${1:?usage: check_includes.sh SOURCE_DIRECTORY}
# Lowest first.
order="platform base cpu hw iocs tools machine config frontends/sdl frontends/web frontends/python"
rank() {
    n=0
    for folder in $order; do
        case $1 in "$folder"/*) echo $n; return ;; esac
        n=$((n + 1))
    done
    echo -1
}
status=0
cd "$src" || exit 2
for file in $(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort); do
    own=$(rank "$file")
    if [ "$own" -lt 0 ]; then
        echo "$file: in no folder of the order"
        status=1
        continue
    fi
    for header in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file"); do
        case $header in */*) ;; *) continue ;; esac # a file beside it
        [ -f "$header" ] || continue                # not one of ours
        case $file in
        frontends/python/*)
            if [ "$header" != machine/core.h ]; then
                echo "$file includes $header: the Python module includes machine/core.h alone"
                status=1
            fi
            ;;
        esac
        theirs=$(rank "$header")
        if [ "$theirs" -gt "$own" ] || [ "$theirs" -lt 0 ]; then
            echo "$file includes $header, which is above it"
            status=1
        fi
    done
done
[ $status -eq 0 ] && echo "every include points down"
exit $status
