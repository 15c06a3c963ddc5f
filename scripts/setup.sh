#!/bin/sh
# Installs the Debian packages vexo builds with, but only those that are missing.
#     scripts/setup.sh [test|examples|install|python|fuzz|web|test-web|gdb]
# Without a word: what the program alone is built with (make, make run).
set -e
packages="cmake ninja-build g++ pkg-config libsdl1.2-compat-dev libpng-dev"
# The Python module is built with Debian's Python and pybind11, and its tests run with pytest.
python_build="python3-dev python3-pybind11"
python="$python_build python3-pytest"
case "${1:-}" in
"") ;;
# make test: GoogleTest and Google Benchmark; xvfb and xdotool, with which the end-to-end tests
# drive a real window; the assembler and the C compiler the examples are built with; help2man
# for the manual page, and the validators and man with which the staged install is checked;
# the Python module's build and pytest.
test) packages="$packages libgtest-dev libbenchmark-dev xvfb xdotool pasmo sdcc help2man desktop-file-utils appstream man-db $python" ;;
# make examples: the assembler and the C compiler.
examples) packages="$packages pasmo sdcc" ;;
# make install: help2man makes the manual page; the Python module is built and installed too.
install) packages="$packages help2man $python_build" ;;
# make python: the Python module, built with Debian's Python and pybind11.
python) packages="$packages $python_build" ;;
# make fuzz: clang and its libFuzzer.
fuzz) packages="$packages clang libclang-rt-14-dev" ;;
# make test-gdb: what Debian's gdb source package builds with, and the assembler of its program.
gdb) packages="$packages pasmo dpkg-dev bison flex texinfo libgmp-dev libmpfr-dev libexpat1-dev libncurses-dev libreadline-dev zlib1g-dev" ;;
# make web: emscripten alone, which brings its own SDL and node; none of the native libraries.
web) packages="cmake ninja-build emscripten" ;;
# make test-web: and Chromium, run headless, with npm for the test's puppeteer-core (a node
# from elsewhere may bring its own npm, which Debian's package would conflict with).
test-web) packages="cmake ninja-build emscripten chromium" ;;
*)
    echo "usage: setup.sh [test|examples|install|python|fuzz|web|test-web|gdb]" >&2
    exit 2
    ;;
esac
missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
if [ "${1:-}" = test-web ] && ! command -v npm >/dev/null 2>&1; then missing="$missing npm"; fi
[ -z "$missing" ] && exit 0
echo "vexo: installing$missing"
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    echo "vexo: installing these needs root or sudo:$missing" >&2
    exit 1
fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $missing
