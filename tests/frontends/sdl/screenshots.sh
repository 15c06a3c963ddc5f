#!/bin/sh
# Takes a screenshot of each model's window (zoom 1, 2 and 3, two-level and afterglow shading)
# under a virtual X display. Usage: tests/frontends/sdl/screenshots.sh [build directory] [output directory]
set -e
build=${1:-build}
out=${2:-screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
xvfb-run -a -s "-screen 0 1024x768x24" env VEXO_SCREENSHOT_DIR="$out" \
    "$build/test_host" --gtest_filter='Showcase.*'
ls "$out"
