#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs them all; any sanitizer report fails the run.  The benchmarks are
# built too (not run), so they keep compiling.  The web page is built as well
# and tested in Chromium, Firefox and WebKit.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$top/scripts/ensure-packages.sh"
ensure_packages "${build_packages[@]}" "${tool_packages[@]}" "${test_packages[@]}" "${fuzz_packages[@]}" \
    "${package_packages[@]}" "${web_packages[@]}" "${web_test_packages[@]}" "${windows_packages[@]}" \
    "${windows_test_packages[@]}"
command -v npm >/dev/null || ensure_packages nodejs npm

# The web page, and the Node.js packages its browser tests drive the browsers with.
TALUVERN_WERROR=ON "$top/web/build.sh" "$top/build-web/site"
(cd "$top/tests/web" && npm ci --no-audit --no-fund --loglevel=error)

# The Windows zip, cross-built; its programs are tested under Wine.
TALUVERN_WERROR=ON "$top/windows/build.sh" "$top/build-windows"

build="$top/build-test"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALUVERN_SANITIZE=ON -DTALUVERN_WERROR=ON -DTALUVERN_BENCH=ON \
    -DTALUVERN_WEB_SITE="$top/build-web/site" -DTALUVERN_WINDOWS_DIR="$top/build-windows" >/dev/null
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS="abort_on_error=1:halt_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"

# The fuzz targets: their short runs are the CTest tests of this build, which
# builds nothing else.
fuzz_build="$top/build-fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$fuzz_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALUVERN_FUZZ=ON \
    -DTALUVERN_WERROR=ON -DTALUVERN_TESTS=OFF -DTALUVERN_BENCH=OFF -DTALUVERN_TOOLS=OFF >/dev/null
cmake --build "$fuzz_build" -j"$(nproc)" --target fuzz_packed_image fuzz_music_load
ctest --test-dir "$fuzz_build" --output-on-failure

# The real program under ThreadSanitizer: only the program is built.  The
# suppressions name only the system's GL libraries.
tsan_build="$top/build-tsan"
cmake -S "$top" -B "$tsan_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALUVERN_TSAN=ON -DTALUVERN_WERROR=ON \
    -DTALUVERN_TESTS=OFF -DTALUVERN_BENCH=OFF -DTALUVERN_TOOLS=OFF >/dev/null
cmake --build "$tsan_build" -j"$(nproc)" --target taluvern
TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$top/tests/tsan.supp" \
    "$top/tests/sdl/tsan_run.sh" "$tsan_build/sdl/taluvern" 30
