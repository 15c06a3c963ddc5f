#!/bin/sh
# Stages `cmake --install` of a build directory into a scratch directory and checks what a user
# gets: the list of files, the desktop entry and the metadata validated, the manual page rendered
# without a warning or a path of the build machine, the icons' sizes, the installed program's
# first start in a fresh home directory (it copies the sample configuration and shows the
# greeting), the Python module's install when there is one, and that the uninstall removes every
# file again.
#     scripts/check_install.sh BUILD-DIRECTORY
# The install's directories come from the environment as CMake resolved them (ctest sets them):
# VEXO_BINDIR, VEXO_MANDIR, VEXO_DATADIR, VEXO_DOCDIR, and VEXO_SOURCE is the source tree.
# Without help2man, desktop-file-validate, appstreamcli or man the check is skipped (exit 77),
# unless CI is set: there it fails.
set -u
build=${1:?usage: check_install.sh BUILD-DIRECTORY}
: "${VEXO_SOURCE:?} ${VEXO_BINDIR:?} ${VEXO_MANDIR:?} ${VEXO_DATADIR:?} ${VEXO_DOCDIR:?}"
build=$(cd "$build" && pwd -P)
source_dir=$(cd "$VEXO_SOURCE" && pwd -P)

missing=""
for tool in help2man desktop-file-validate appstreamcli man; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
    echo "install: missing:$missing"
    [ -n "${CI:-}" ] && exit 1
    echo "skipped"
    exit 77
fi
if [ ! -f "$build/man/vexo.1" ]; then
    echo "install: $build was configured without help2man: configure it again"
    exit 1
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failed=0
fail() {
    echo "install: $*"
    failed=1
}

# The install writes its list of files into the build directory. Installing the component, which
# every rule belongs to, names that list install_manifest_vexo.txt: the install_manifest.txt of
# a real install, which make uninstall reads, stays as it was.
if ! DESTDIR="$stage/root" cmake --install "$build" --component vexo >"$stage/install.log" 2>&1; then
    cat "$stage/install.log"
    exit 1
fi
cp "$build/install_manifest_vexo.txt" "$stage/manifest.txt"
root=$stage/root

# Every file, and nothing else: the examples as the source tree has them.
{
    printf '%s\n' "$VEXO_BINDIR/vexo" "$VEXO_MANDIR/man1/vexo.1" \
        "$VEXO_DATADIR/applications/vexo.desktop" "$VEXO_DATADIR/metainfo/io.github.vexo.metainfo.xml" \
        "$VEXO_DOCDIR/README.md" "$VEXO_DOCDIR/LICENSE" "$VEXO_DOCDIR/vexoconfig.txt"
    for side in 32 64 128 256; do
        echo "$VEXO_DATADIR/icons/hicolor/${side}x$side/apps/vexo.png"
    done
    (cd "$source_dir/examples" && find . -type f) | sed "s|^\.|$VEXO_DOCDIR/examples|"
} | sort >"$stage/expected.txt"
(cd "$root" && find . ! -type d) | sed 's|^\.||' | sort >"$stage/got.txt"
if ! diff "$stage/expected.txt" "$stage/got.txt" >"$stage/list.diff"; then
    fail "the installed files differ from the list (< missing, > unexpected):"
    cat "$stage/list.diff"
fi

# The icons are the picture at the size their directory names (width and height in the header).
for side in 32 64 128 256; do
    icon=$root$VEXO_DATADIR/icons/hicolor/${side}x$side/apps/vexo.png
    header=$(od -An -tx1 -j12 -N12 "$icon" 2>/dev/null | tr -d ' \n')
    expected=$(printf '49484452%08x%08x' "$side" "$side")
    [ "$header" = "$expected" ] || fail "$icon is no $side x $side PNG"
done

desktop-file-validate "$root$VEXO_DATADIR/applications/vexo.desktop" ||
    fail "desktop-file-validate refuses vexo.desktop"
metainfo=$root$VEXO_DATADIR/metainfo/io.github.vexo.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$stage/appstream.txt" 2>&1 || {
    cat "$stage/appstream.txt"
    fail "appstreamcli refuses the metainfo"
}

# The manual page: it renders without a warning, and holds neither the build nor the source
# directory, nor any other path but the ones a user meets.
MANWIDTH=100 man --warnings -l "$root$VEXO_MANDIR/man1/vexo.1" >"$stage/man.txt" 2>"$stage/man-warnings.txt"
if [ -s "$stage/man-warnings.txt" ]; then
    fail "man warns about the manual page:"
    cat "$stage/man-warnings.txt"
fi
for section in NAME SYNOPSIS DESCRIPTION FILES EXAMPLES KEYS ENVIRONMENT; do
    grep -q "^$section" "$stage/man.txt" || fail "the manual page has no $section section"
done
grep -q '~/.config/vexo/vexoconfig.txt' "$stage/man.txt" ||
    fail "the manual page does not name ~/.config/vexo/vexoconfig.txt"
for path in "$build" "$source_dir" "$(cd "$build" && pwd -L)" "$stage" /nonexistent; do
    if grep -F -e "$path" "$root$VEXO_MANDIR/man1/vexo.1" "$stage/man.txt" >/dev/null; then
        fail "the manual page holds the path $path:"
        grep -F -e "$path" "$stage/man.txt"
    fi
done

# The metadata's release is the program's version.
vexo=$root$VEXO_BINDIR/vexo
version=$("$vexo" --version | sed -n 's/^vexo //p')
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"

# The first start in a fresh home: the sample configuration is copied and said so, once; the
# greeting runs from the installed examples.
home=$stage/home
mkdir "$home"
run_greeting() {
    env -u XDG_CONFIG_HOME -u SDL_VIDEODRIVER HOME="$home" "$vexo" -headless=yes -frames=30 -lcd_text=- \
        "$root$VEXO_DOCDIR/examples/greeting.hex" 100 >"$stage/out.txt" 2>"$stage/err.txt"
}
if ! run_greeting; then
    fail "the installed program's run failed:"
    cat "$stage/out.txt" "$stage/err.txt"
fi
grep -q 'HELLO FROM VEXO!' "$stage/out.txt" || {
    fail "the installed program does not greet:"
    cat "$stage/out.txt"
}
if ! cmp -s "$home/.config/vexo/vexoconfig.txt" "$root$VEXO_DOCDIR/vexoconfig.txt"; then
    fail "the first start did not copy the sample to ~/.config/vexo/vexoconfig.txt"
fi
[ "$(cat "$stage/err.txt")" = "vexo: first start: the sample configuration is now ~/.config/vexo/vexoconfig.txt; edit it there" ] ||
    fail "the first start says: $(cat "$stage/err.txt")"
run_greeting
[ -s "$stage/err.txt" ] && fail "the second start says: $(cat "$stage/err.txt")"
help=$(env -u XDG_CONFIG_HOME HOME="$home" "$vexo" --help)
echo "$help" | grep -qx '  read now: ~/.config/vexo/vexoconfig.txt' ||
    fail "--help of the installed program does not read ~/.config/vexo/vexoconfig.txt"

# The Python module, when the build has one (VEXO_PYTHONDIR, the prefix's Python path): its
# component installs the module alone, there, and the module runs the installed greeting.
if [ -n "${VEXO_PYTHONDIR:-}" ]; then
    python_root=$stage/python
    if ! DESTDIR="$python_root" cmake --install "$build" --component python >"$stage/python.log" 2>&1; then
        fail "the Python module's install failed: $(cat "$stage/python.log")"
    else
        module=$(cd "$python_root" && find . ! -type d | sed 's|^\.||')
        case $module in
        "$VEXO_PYTHONDIR"/vexo.*.so) ;;
        *) fail "the Python component installs $module, not the module in $VEXO_PYTHONDIR" ;;
        esac
        greeting=$root$VEXO_DOCDIR/examples/greeting.hex
        PYTHONPATH=$python_root$VEXO_PYTHONDIR PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c '
import sys, vexo
m = vexo.Machine("g850")
m.load_hex(sys.argv[1])
m.start(0x100)
m.run_frames(30)
sys.exit(0 if m.lcd_text().startswith("HELLO FROM VEXO!") else 1)' "$greeting" >"$stage/python.txt" 2>&1 ||
            fail "the installed Python module does not greet: $(cat "$stage/python.txt")"
    fi
fi

# The uninstall takes every file the install put there and the documentation's directories.
DESTDIR=$root sh "$source_dir/scripts/uninstall.sh" "$stage/manifest.txt" >"$stage/uninstall.log" 2>&1 ||
    fail "the uninstall failed: $(cat "$stage/uninstall.log")"
left=$(cd "$root" && find . ! -type d)
[ -z "$left" ] || fail "the uninstall left: $left"
[ -e "$root$VEXO_DOCDIR" ] && fail "the uninstall left $VEXO_DOCDIR"

[ "$failed" -eq 0 ] && echo "install: the staged install is complete, valid and runs"
exit "$failed"
