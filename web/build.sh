#!/usr/bin/env bash
# web/build.sh [SITE_DIR]: builds the demo's web page into SITE_DIR (default
# build-web/site), a folder of static files that any web host can serve.
# Installs what is missing, as run.sh does.  libopenmpt for WebAssembly is
# built once from Debian's source package and kept in build-web/libopenmpt.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$top/scripts/ensure-packages.sh"
ensure_packages "${build_packages[@]}" "${web_packages[@]}"
build="$top/build-web"
site="$(mkdir -p "${1:-$build/site}" && cd "${1:-$build/site}" && pwd)"

"$top/web/build-libopenmpt.sh" "$build/libopenmpt"
prefix="$build/libopenmpt/prefix"
# Emscripten's JavaScript tools need acorn from Debian's node modules when
# another Node.js comes first on the PATH.  pkg-config sees only our libopenmpt.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH= emcmake cmake -S "$top" -B "$build/cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$prefix" -DTALUVERN_SITE_DIR="$site" \
    -DTALUVERN_WERROR="${TALUVERN_WERROR:-OFF}" -DTALUVERN_TESTS=OFF -DTALUVERN_BENCH=OFF -DTALUVERN_TOOLS=OFF >/dev/null
cmake --build "$build/cmake" -j"$(nproc)"
echo "web/build.sh: the page is in $site" >&2
