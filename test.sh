#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs them all; any sanitizer report fails the run.  The benchmarks are
# built too (not run), so they keep compiling.  The web page is built as well
# and tested in headless Chromium.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$top/scripts/ensure-packages.sh"
ensure_packages "${build_packages[@]}" "${tool_packages[@]}" "${test_packages[@]}" "${package_packages[@]}" \
    "${web_packages[@]}" "${web_test_packages[@]}"
command -v npm >/dev/null || ensure_packages nodejs npm

# The web page, and the Node.js packages its browser tests drive Chromium with.
TALUVERN_WERROR=ON "$top/web/build.sh" "$top/build-web/site"
(cd "$top/tests/web" && npm ci --no-audit --no-fund --loglevel=error)

build="$top/build-test"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALUVERN_SANITIZE=ON -DTALUVERN_WERROR=ON -DTALUVERN_BENCH=ON \
    -DTALUVERN_WEB_SITE="$top/build-web/site" >/dev/null
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS="abort_on_error=1:halt_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
