#!/bin/sh
# The page's end-to-end test, in BUILD_WEB/test-web: puppeteer-core installed there from the
# lock file (again only when the lock changed), then the test against the built page.
#     web/test/run.sh BUILD_WEB
set -e
build=$(cd "${1:-build-web}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
dir=$build/test-web
mkdir -p "$dir"
if ! cmp -s "$here/package-lock.json" "$dir/package-lock.json" || [ ! -d "$dir/node_modules/puppeteer-core" ]; then
    cp "$here/package.json" "$here/package-lock.json" "$dir/"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
fi
cp "$here/page_test.mjs" "$dir/"
cd "$dir"
# A test that hangs (a page that never answers) fails the run instead of holding it.
exec timeout 300 node page_test.mjs "$build"
