#!/usr/bin/env bash
# The window's CPU cost beside the least an SDL program needs to show a
# picture of the same size: taluvern and taluvern_minimal_sdl run side by
# side, each on its own Xvfb (software OpenGL) of SCREEN pixels, and the CPU
# time each uses over the same stretch is printed as a share of one core.
#   bench/window_cpu.sh BUILD_DIR [SECONDS [SCREEN [TALUVERN OPTIONS...]]]
# (a Release build; default 30 s, a 1280x1024 screen, a 960x720 window at
# detail 1).  With --fullscreen both fill the screen (under openbox, which
# grants it); with --detail the minimal program's picture is the demo's
# screen at the detail the window gets (320K x 200K), e.g.
#   bench/window_cpu.sh build-rel 30 1920x1440 --fullscreen --detail auto
# Goal: taluvern at most 1.5 times the minimal program.
set -euo pipefail
build="$(cd "$1" && pwd)"
seconds="${2:-30}"
screen="${3:-1280x1024}"
shift $(($# < 3 ? $# : 3))
options=("$@")
work="$(mktemp -d)"
pids=()
cleanup() {  # the programs first, then their X servers
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb() {  # name: sets display
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/$1.display" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/$1.display" ] && break; sleep 0.1; done
    display=":$(head -n1 "$work/$1.display")"
    if [ "$fullscreen" = 1 ]; then
        DISPLAY="$display" openbox --sm-disable >/dev/null 2>&1 &
        pids+=($!)
        sleep 1
    fi
}

# What the window gets: its size, fullscreen or not, and the detail drawn
# (the largest K whose 320K x 240K fits the 4:3 area, at most the one asked).
fullscreen=0
window_size=960x720
detail=1
for ((i = 0; i < ${#options[@]}; i++)); do
    case "${options[i]}" in
        -f | --fullscreen) fullscreen=1 ;;
        -w | --window) window_size="${options[i + 1]}" ;;
        --window=*) window_size="${options[i]#--window=}" ;;
        --detail) detail="${options[i + 1]}" ;;
        --detail=*) detail="${options[i]#--detail=}" ;;
    esac
done
[ "$fullscreen" = 1 ] && window_size="$screen"
width="${window_size%x*}"
height="${window_size#*x}"
[ $((width * 3)) -gt $((height * 4)) ] && width=$(((height * 4 + 1) / 3))
[ $((width * 3)) -lt $((height * 4)) ] && height=$(((width * 3 + 2) / 4))
fit=$((width / 320 < height / 240 ? width / 320 : height / 240))
[ "$fit" -lt 1 ] && fit=1
[ "$fit" -gt 8 ] && fit=8
[ "$detail" = auto ] && detail=8
[ "$detail" -gt "$fit" ] && detail="$fit"
minimal_options=(--picture "$((320 * detail))x$((200 * detail))")
if [ "$fullscreen" = 1 ]; then minimal_options+=(--fullscreen); else minimal_options+=(--window "$window_size"); fi
echo "window $window_size on a $screen screen, detail $detail; minimal program: ${minimal_options[*]}"

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

start_xvfb demo
demo_display="$display"
start_xvfb minimal
minimal_display="$display"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
(cd "$work" && DISPLAY="$demo_display" exec "$build/sdl/taluvern" "${options[@]}" >/dev/null) &
demo=$!
pids+=($demo)
DISPLAY="$minimal_display" "$build/bench/taluvern_minimal_sdl" "${minimal_options[@]}" &
minimal=$!
pids+=($minimal)

sleep 3  # past start-up, into the title
demo_start=$(cpu_ticks $demo)
minimal_start=$(cpu_ticks $minimal)
sleep "$seconds"
demo_used=$(( $(cpu_ticks $demo) - demo_start ))
minimal_used=$(( $(cpu_ticks $minimal) - minimal_start ))
hz=$(getconf CLK_TCK)
awk -v d="$demo_used" -v m="$minimal_used" -v s="$seconds" -v hz="$hz" 'BEGIN {
    printf "over %d s: taluvern %.1f %% of a core, minimal SDL program %.1f %%, ratio %.2f (goal at most 1.5)\n",
           s, 100 * d / hz / s, 100 * m / hz / s, (m > 0 ? d / m : 0) }'
