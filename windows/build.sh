#!/usr/bin/env bash
# windows/build.sh [DIR]: the demo for 64-bit Windows, cross-built on Debian
# with MinGW-w64, as DIR/taluvern-VERSION-windows-x64.zip (default DIR:
# build-windows).  The zip holds taluvern.exe and taluvern-capture.exe
# (statically linked: they need only the DLLs of Windows itself), the README
# as README.txt and the licence texts of our code and of every library
# linked in.
#
# Installs what is missing, as run.sh does.  SDL2, libopenmpt and libpng are
# built once from Debian's source packages and kept in build-windows/deps.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$top/scripts/ensure-packages.sh"
ensure_packages "${build_packages[@]}" "${windows_packages[@]}"
build="$top/build-windows"
out="$(mkdir -p "${1:-$build}" && cd "${1:-$build}" && pwd)"
triple=x86_64-w64-mingw32

"$top/windows/build-deps.sh" "$build/deps"
deps="$build/deps"

cmake -S "$top" -B "$build/cmake" -DCMAKE_TOOLCHAIN_FILE="$top/windows/toolchain-$triple.cmake" \
    -DTALUVERN_WINDOWS_PREFIX="$deps/prefix" -DCMAKE_BUILD_TYPE=Release \
    -DTALUVERN_WERROR="${TALUVERN_WERROR:-OFF}" -DTALUVERN_TESTS=OFF -DTALUVERN_BENCH=OFF -DTALUVERN_TOOLS=OFF >/dev/null
cmake --build "$build/cmake" -j"$(nproc)" --target taluvern taluvern-capture

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/cmake/CMakeCache.txt")"
name="taluvern-$version-windows-x64"
stage="$build/stage/$name"
rm -rf "$build/stage"
mkdir -p "$stage/licences"

# The same bytes on every build of the same sources: the programs' headers
# and the zip's entries carry the time of the last commit.
export SOURCE_DATE_EPOCH="$(git -C "$top" log -1 --format=%ct 2>/dev/null || echo 315532800)"

# The programs, stripped; each may import only DLLs that come with Windows.
source "$top/windows/system-dlls.sh"
for program in sdl/taluvern capture/taluvern-capture; do
    exe="$stage/$(basename "$program").exe"
    $triple-strip -o "$exe" "$build/cmake/$program.exe"
    imports="$($triple-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')"
    foreign="$(tr 'A-Z' 'a-z' <<<"$imports" | grep -v -E "$system_dlls" || true)"
    if [ -n "$foreign" ]; then
        echo "windows/build.sh: $(basename "$exe") needs DLLs that Windows does not have: $foreign" >&2
        exit 1
    fi
done

# Text files with Windows line ends, so that Notepad of any age shows them.
text() { sed 's/\r*$/\r/' "$@"; }
text "$top/README.md" >"$stage/README.txt"
text "$top/LICENSE" >"$stage/LICENSE.txt"
text "$deps/source/SDL2/LICENSE.txt" >"$stage/licences/SDL2.txt"
text "$deps/source/libopenmpt/LICENSE" >"$stage/licences/libopenmpt.txt"
text "$deps/source/libpng/LICENSE" >"$stage/licences/libpng.txt"
text /usr/share/doc/libz-mingw-w64-dev/copyright >"$stage/licences/zlib.txt"
# The MinGW-w64 runtime: its C runtime and winpthreads (both in this file).
text /usr/share/doc/mingw-w64-x86-64-dev/copyright >"$stage/licences/mingw-w64.txt"
# GCC's runtime libraries (libstdc++, libgcc): the GPL with the GCC Runtime
# Library Exception, whose text this file holds; the GPL itself follows.
{
    cat /usr/share/doc/gcc-mingw-w64-base/copyright
    printf '\n\nThe GNU General Public License, version 3, named above:\n\n'
    cat /usr/share/common-licenses/GPL-3
} | text >"$stage/licences/gcc-runtime.txt"

# Sorted names, no extra attributes.
zip_file="$out/$name.zip"
rm -f "$zip_file"
find "$build/stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$build/stage" && find "$name" -print | LC_ALL=C sort | TZ=UTC zip -q -X -D -@ "$zip_file")
echo "windows/build.sh: $zip_file ($(stat -c %s "$zip_file") bytes)" >&2
