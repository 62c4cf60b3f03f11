#!/usr/bin/env bash
# Builds the Debian package of taluvern with CPack:
#   scripts/build-package.sh [BUILD_DIR]     (default: build-package/)
# and prints the path of the .deb it made.  The program is built the way
# Debian builds its own (dpkg-buildflags: hardening, fortified calls), and
# installs into /usr/games, as Debian's games section does.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$top/scripts/ensure-packages.sh"
ensure_packages "${build_packages[@]}" "${package_packages[@]}"
build="${1:-$top/build-package}"

if [ ! -f "$build/CMakeCache.txt" ]; then
    export DEB_BUILD_MAINT_OPTIONS="hardening=+all"  # also position-independent, bind now
    # CMake reads no CPPFLAGS: the preprocessor flags go with the compiler's.
    cppflags="$(dpkg-buildflags --get CPPFLAGS)"
    CFLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTALUVERN_TESTS=OFF -DTALUVERN_BENCH=OFF \
        -DTALUVERN_TOOLS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DCMAKE_INSTALL_PREFIX=/usr \
        -DCMAKE_INSTALL_BINDIR=games >/dev/null
fi
# Only what the package holds (not the capture).
cmake --build "$build" -j"$(nproc)" --target taluvern taluvern_docs >&2
rm -f "$build"/taluvern_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/taluvern_*.deb
