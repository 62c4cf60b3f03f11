#!/usr/bin/env bash
# The layers point one way: each folder includes only its own headers and
# those of the layers below it, and only the front ends include a platform's
# headers.  Prints every include that breaks the rule; fails if there is one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# folder: the project folders its code may include from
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
    [fuzz]="fuzz flow system scene raster assets numeric data"
)
project_folders="numeric assets data raster scene system flow sdl capture web tools tests bench fuzz"

status=0
for folder in "${!allowed[@]}"; do
    [ -d "$folder" ] || continue
    while IFS= read -r line; do
        file=${line%%:*}
        target=$(sed -E 's/.*#include "([^"]*)".*/\1/' <<<"${line#*:}")
        top=${target%%/*}
        [[ "$target" == */* ]] || continue
        [[ " $project_folders " == *" $top "* ]] || continue
        if [[ " ${allowed[$folder]} " != *" $top "* ]]; then
            echo "$file includes $target: $folder may not reach $top"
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
