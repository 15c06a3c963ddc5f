#!/bin/sh
# make uninstall: removes the files an install put in place, as its manifest lists them (one
# path a line), below DESTDIR when that is set as it was for the install; then the documentation's directory, the one the
# sample configuration went to, with the directories below it, where they are left empty.
# Directories vexo shares with other programs (bin, the manual's, the icon theme's) stay.
#     [DESTDIR=DIR] scripts/uninstall.sh MANIFEST
set -u
manifest=${1:?usage: uninstall.sh MANIFEST}
if [ ! -f "$manifest" ]; then
    echo "vexo: $manifest not found: nothing was installed from this build directory" >&2
    exit 1
fi
failed=0
docdir=""
while IFS= read -r path || [ -n "$path" ]; do # the last line has no line end
    [ -n "$path" ] || continue
    path=${DESTDIR:-}$path
    case $path in */vexoconfig.txt) docdir=${path%/vexoconfig.txt} ;; esac
    if [ -e "$path" ] || [ -L "$path" ]; then
        echo "removing $path"
        rm -f -- "$path" || failed=1
    fi
done <"$manifest"
if [ -n "$docdir" ] && [ -d "$docdir" ]; then
    find "$docdir" -depth -type d -empty -exec rmdir -- {} \; || failed=1
fi
exit "$failed"
