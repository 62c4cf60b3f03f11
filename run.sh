#!/usr/bin/env bash
# Builds the demo and runs it; arguments go to the program (./run.sh --help).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$top/scripts/ensure-packages.sh"
ensure_packages "${build_packages[@]}"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DTALUVERN_TESTS=OFF -DTALUVERN_BENCH=OFF -DTALUVERN_TOOLS=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target taluvern
exec "$top/build/sdl/taluvern" "$@"
