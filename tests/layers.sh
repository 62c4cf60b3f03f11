#!/usr/bin/env bash
# The layers point one way: each folder includes only its own headers and
# those of the layers below it, and only the front ends include a platform's
# headers.  A quoted include is found as the compiler finds it: beside the
# including file first, then from the top of the repository; one that is
# found in neither place breaks the rule too.  Prints every include that
# breaks the rule; fails if there is one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# folder: the folders (a path's first parts) its code may include from
declare -A allowed=(
    [numeric]="numeric"
    [assets]="assets numeric"
    [data]="data"
    [raster]="raster assets numeric"
    [scene]="scene raster assets numeric"
    [system]="system"
    [flow]="flow system scene raster assets numeric data"
    [sdl]="sdl flow system scene raster assets numeric data"
    [capture]="capture flow system scene raster assets numeric data"
    [web]="web flow system scene raster assets numeric data"
    [tools]="tools flow system scene raster assets numeric data"
    # The seeds are made with the tests' little songs.
    [fuzz]="fuzz tests/support flow system scene raster assets numeric data"
    [bench]="bench capture flow system scene raster assets numeric data"
)

# The file a quoted include names, from the top of the repository; empty
# when there is none.
resolve() {
    local file=$1 target=$2
    local beside="${file%/*}/$target"
    if [ -f "$beside" ]; then
        realpath -m --relative-to=. "$beside"
    elif [[ "$target" == */* ]] && [ -f "$target" ]; then
        realpath -m --relative-to=. "$target"
    fi
}

status=0
for folder in "${!allowed[@]}"; do
    [ -d "$folder" ] || continue
    while IFS= read -r line; do
        file=${line%%:*}
        target=$(sed -E 's/.*#include "([^"]*)".*/\1/' <<<"${line#*:}")
        path=$(resolve "$file" "$target")
        if [ -z "$path" ]; then
            echo "$file includes $target: no such file beside it or from the top"
            status=1
            continue
        fi
        permitted=0
        for part in ${allowed[$folder]}; do
            [[ "$path" == "$part"/* ]] && permitted=1
        done
        if [ $permitted -eq 0 ]; then
            echo "$file includes $target ($path): $folder may not reach ${path%/*}"
            status=1
        fi
    done < <(grep -rn --include='*.cpp' --include='*.h' '^#include "' "$folder" | sed -E 's/^([^:]*):[0-9]+:/\1:/')
done

# The core includes no platform: no SDL, no browser, libopenmpt only in the
# music player's own file, and Windows' header only in the system layer's
# files that hold the Windows form of a system call (never in a header).
while IFS= read -r hit; do
    echo "$hit: a platform header in the core"
    status=1
done < <(grep -rnE --include='*.cpp' --include='*.h' '^#include <(SDL|emscripten|libopenmpt|windows\.h)' \
             numeric assets raster scene system flow |
         grep -v '^flow/music.cpp:[0-9]*:#include <libopenmpt/' |
         grep -vE '^system/(system_files|console_text|end_signals).cpp:[0-9]*:#include <windows\.h>' || true)

[ $status -eq 0 ] && echo "every include points down the layers"
exit $status
