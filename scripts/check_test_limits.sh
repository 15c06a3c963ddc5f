#!/bin/sh
# Checks that every test of a build directory has a time limit, so that a hung test fails the
# run instead of holding it. Prints the tests without one and exits 1 when there is any.
set -u
build=${1:?usage: check_test_limits.sh BUILD-DIRECTORY}
listing=$(ctest --test-dir "$build" --show-only=json-v1) || exit 2
# The listing holds each test as {"backtrace":..,"command":[..],"name":"NAME","properties":[..]}:
# one chunk per test, its name before its properties.
missing=$(printf '%s\n' "$listing" | tr -d '\n' | sed 's/"backtrace" *:/\n/g' |
    sed -n 's/.*"command".*"name" *: *"\([^"]*\)" *, *"properties" *: *\(.*\)/\1 \2/p' |
    awk '{ if (index($0, "\"TIMEOUT\"") == 0) print $1 }')
if [ -n "$missing" ]; then
    echo "tests without a time limit:"
    echo "$missing" | sed 's/^/  /'
    exit 1
fi
echo "every test of $build has a time limit"
