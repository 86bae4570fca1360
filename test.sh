#!/usr/bin/env bash
# Builds and runs every test: the release build (its warnings are errors) and its .deb, the browser
# build in headless Chromium, then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, then the fuzzers (save file,
# script, text table) for a short while each.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup test
jobs=$(nproc)

# The game folders include one another one way only.
tools/include_graph.py
# The C++ sources are formatted as .clang-format says (clang-format -i FILE mends one).
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

# The .deb from the release build, and what it holds.
rm -rf build/release/package
cpack --config build/release/CPackConfig.cmake -B build/release/package >/dev/null
packaging/check-deb.sh build/release/package/rollingbits_*.deb

# The game in a browser: the web build, then headless Chromium playing it against a local server.
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
node tests/web/browser_test.mjs --page build/web --game build/release/app/rollingbits \
  --dump build/release/tests/web/rb_save_dump

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
# ThreadSanitizer cannot place its shadow memory under the strongest address randomisation; run without
# it where the machine lets us.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi
"${norandom[@]}" ctest --preset tsan -j "$jobs"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j 3
