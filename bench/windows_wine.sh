#!/usr/bin/env bash
# The Windows programs under Wine against the native ones:
#   bench/windows_wine.sh BUILD_DIR [WINDOWS_DIR]
# BUILD_DIR: a native Release build with taluvern-capture; WINDOWS_DIR: where
# windows/build.sh put the zip (default build-windows).  It
# - captures the whole song, title included (frames, palette and WAV), with
#   the native taluvern-capture and with taluvern-capture.exe under Wine, and
#   says whether every file is the same bytes and how long each took;
# - starts taluvern.exe under Xvfb five times and gives the time from the
#   start until its window is there and the demo has begun (the native
#   program beside it, if BUILD_DIR has it); the first start under Wine
#   also starts Wine's own processes (its desktop) for the display.
# Wine's prefix is kept in WINDOWS_DIR/bench-prefix; the captures (about
# 1 GB each) go to a temporary folder.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$1" && pwd)"
windows_dir="$(cd "${2:-$top/build-windows}" && pwd)"
zip_file="$(ls "$windows_dir"/taluvern-*-windows-x64.zip | head -n1)"
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    set +e
    [ -n "${WINEPREFIX:-}" ] && /usr/lib/wine/wineserver -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="$windows_dir/bench-prefix"
wine=/usr/lib/wine/wine64
if [ ! -d "$WINEPREFIX" ]; then
    env -u DISPLAY "$wine" wineboot --init >/dev/null 2>&1
    /usr/lib/wine/wineserver -w
fi
unzip -q "$zip_file" -d "$work/zip"
programs="$(echo "$work"/zip/*)"

# --- the whole song -----------------------------------------------------
capture() {  # name outputs program...: seconds taken, in $took
    local dir="$work/$1" outputs="$2"
    shift 2
    mkdir -p "$dir"
    local start end
    start=$(date +%s.%N)
    # shellcheck disable=SC2086
    (cd "$dir" && "$@" $outputs >/dev/null 2>"$dir.stderr" </dev/null)
    end=$(date +%s.%N)
    took=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", e - s }')
}
capture native "--raw frames --wav sound.wav" "$build/capture/taluvern-capture"
native_time=$took
capture windows "--raw frames --wav sound.wav" "$wine" "$programs/taluvern-capture.exe"
windows_time=$took
frames=$(find "$work/native/frames" -name 'screen_*' | wc -l)
if diff -r -q "$work/native" "$work/windows" >"$work/diff"; then
    same="every file the same bytes"
else
    same="DIFFERENT: $(head -n5 "$work/diff")"
fi
echo "whole song: $frames frames, palette and WAV; $same"
echo "  native $native_time s, under Wine $windows_time s"
rm -rf "$work/native" "$work/windows"
# The same run without the frame files: the demo's and the music's own
# time (Wine looks through a folder's names on each file it creates).
capture native "--wav sound.wav" "$build/capture/taluvern-capture"
native_time=$took
capture windows "--wav sound.wav" "$wine" "$programs/taluvern-capture.exe"
windows_time=$took
same="the same bytes"
cmp -s "$work/native/sound.wav" "$work/windows/sound.wav" || same="DIFFERENT"
echo "whole song, sound only: $same; native $native_time s, under Wine $windows_time s"
rm -rf "$work/native" "$work/windows"

# --- start-up in a window -----------------------------------------------
# Wine's processes started without a display would serve the window too, and
# fail: end them first.
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")" SDL_AUDIODRIVER=dummy
startup() {  # program...: seconds until the window is there and the demo began
    local start end pid window=""
    mkdir -p "$work/run" && cd "$work/run"
    start=$(date +%s.%N)
    "$@" >"$work/stdout" 2>/dev/null </dev/null &
    pid=$!
    while awk -v s="$start" -v n="$(date +%s.%N)" 'BEGIN { exit !(n - s < 60) }'; do
        if grep -qE $'^Starting demo animation\r?$' "$work/stdout" 2>/dev/null; then
            window="$(xdotool search --name '^TALU VERN$' 2>/dev/null | head -n1)"
            [ -n "$window" ] && break
        fi
        sleep 0.02
    done
    end=$(date +%s.%N)
    if [ -n "$window" ]; then
        xdotool key --window "$window" x 2>/dev/null
    else
        kill "$pid" 2>/dev/null
    fi
    wait "$pid" || true
    [ -n "$window" ] || { echo "no window"; return; }
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", e - s }'
}
for name in windows native; do
    if [ "$name" = native ]; then
        [ -x "$build/sdl/taluvern" ] || continue
        program=("$build/sdl/taluvern")
    else
        program=("$wine" "$programs/taluvern.exe")
    fi
    times=()
    for _ in 1 2 3 4 5; do times+=("$(startup "${program[@]}")"); done
    echo "start-up until the demo runs in its window, $name: ${times[*]} s"
done
