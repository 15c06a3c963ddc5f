#!/bin/bash
# Removes from each build directory what the build made, and nothing else: the program reads its
# vexoconfig.txt from its own directory, so the user's settings, and whatever "~/..." paths in
# them name (a RAM image, a ROM directory, screenshots), live in the build directory too.
#
#   scripts/clean.sh BUILD_DIR...
#
# Gone afterwards: every file Ninja built, as build.ninja names it and as .ninja_log recorded it
# (which also covers outputs of an older configuration and a manifest that no longer loads),
# CMake's and CTest's own files, the fuzz run's corpus, artefacts and logs, and then the
# directories this left empty. A directory that does not exist, or holds nothing of a build, is
# left as it is, so a second run does nothing.
set -u

failed=0

# CMake's, CTest's and the fuzz run's files in the top build directory. CMakeFiles,
# cmake_install.cmake and CTestTestfile.cmake are in every directory CMake made (subprojects').
top_files=(CMakeCache.txt build.ninja .ninja_log .ninja_deps compile_commands.json Testing fuzz-run)

remove() {
    rm -rf -- "$@" || failed=1
}

# The files .ninja_log lists, those inside the build directory only. Entries are relative to it,
# or absolute (CMake's own stamps); a name leading out of it is never followed.
remove_logged_outputs() {
    local dir=$1 logical physical start path
    logical=$(cd "$dir" && pwd -L) && physical=$(cd "$dir" && pwd -P) || return
    [ -f "$dir/.ninja_log" ] || return
    while IFS=$'\t' read -r start _ _ path _; do
        case $start in '#'*) continue ;; esac
        [ -n "$path" ] || continue
        case $path in
            "$logical"/*) path=${path#"$logical"/} ;;
            "$physical"/*) path=${path#"$physical"/} ;;
            /*) continue ;;
        esac
        case /$path/ in */../*) continue ;; esac
        if [ -L "$dir/$path" ] || { [ -e "$dir/$path" ] && [ ! -d "$dir/$path" ]; }; then
            remove "$dir/$path"
        fi
    done <"$dir/.ninja_log"
}

# The Ninja the directory was configured with, else the one on the PATH.
ninja_of() {
    local program
    program=$(sed -n 's/^CMAKE_MAKE_PROGRAM:[A-Z]*=//p' "$1/CMakeCache.txt" 2>/dev/null | head -n 1)
    if [ -n "$program" ] && [ -x "$program" ]; then
        echo "$program"
    else
        command -v ninja
    fi
}

clean_one() {
    local dir=$1 looks_built=0 name ninja
    if [ ! -e "$dir" ]; then
        return
    fi
    if [ ! -d "$dir" ]; then
        echo "vexo: $dir is not a directory; left as it is" >&2
        return
    fi
    for name in "${top_files[@]}" CMakeFiles; do
        [ -e "$dir/$name" ] && looks_built=1
    done
    [ "$looks_built" = 1 ] || return

    # Directories already empty before are not the build's to remove (a user's empty roms/).
    local -A was_empty=()
    local d
    while IFS= read -r -d '' d; do
        was_empty[$d]=1
    done < <(find "$dir" -type d -empty -print0)

    if [ -f "$dir/build.ninja" ]; then
        ninja=$(ninja_of "$dir")
        if [ -z "$ninja" ] || ! "$ninja" -C "$dir" -t clean >/dev/null 2>&1; then
            echo "vexo: $dir/build.ninja could not be read by ninja; removing what .ninja_log lists" >&2
        fi
    fi
    remove_logged_outputs "$dir"

    while IFS= read -r -d '' d; do
        remove "$d"
    done < <(find "$dir" \( -name CMakeFiles -type d -prune -o -name cmake_install.cmake -o \
                            -name CTestTestfile.cmake \) -print0)
    for name in "${top_files[@]}"; do
        remove "$dir/$name"
    done

    # Deepest first, so that a directory emptied by removing its empty children goes too.
    while IFS= read -r -d '' d; do
        [ -n "${was_empty[$d]+set}" ] || rmdir -- "$d" 2>/dev/null
    done < <(find "$dir" -depth -type d -print0)

    if [ -d "$dir" ]; then
        echo "vexo: $dir keeps what the build did not make: $(ls -A "$dir" | tr '\n' ' ')"
    fi
}

for dir in "$@"; do
    clean_one "$dir"
done
exit "$failed"
