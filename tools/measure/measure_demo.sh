#!/usr/bin/env bash
# Captures the whole song without the title into a temporary folder (about
# 1 GB of raw frames) and measures it with measure_demo, together with the
# committed pictures; the folder is removed afterwards.
#
#   tools/measure/measure_demo.sh [BUILD_DIR] [CONTACT_SHEET.png]
#
# BUILD_DIR defaults to build/; the capture and the tool are built there
# first.  The capture embeds data/ when it is built, so a remade picture is
# measured after this rebuild.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(realpath -m "${1:-$top/build}")"
sheet="${2:-}"
[ -n "$sheet" ] && sheet="$(realpath -m "$sheet")"
cmake --build "$build" --target taluvern-capture measure_demo -j2 >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/taluvern-measure-XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$build/capture/taluvern-capture" --no-title --music "$top/data/talu.xm" --raw "$work/frames" --wav "$work/song.wav" >/dev/null
args=(--frames "$work/frames" --wav "$work/song.wav" --background "$top/data/background.pak" --font "$top/data/font.pak")
[ -n "$sheet" ] && args+=(--contact-sheet "$sheet")
"$build/tools/measure/measure_demo" "${args[@]}"
