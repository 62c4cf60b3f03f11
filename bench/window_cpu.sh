#!/usr/bin/env bash
# The window's CPU cost beside the least an SDL program needs to show a
# 320x200 picture: taluvern and taluvern_minimal_sdl run side by side, each
# in a 960x720 window on its own Xvfb (software OpenGL), and the CPU time
# each uses over the same stretch is printed as a share of one core.
#   bench/window_cpu.sh BUILD_DIR [SECONDS]   (a Release build; default 30 s)
# Goal: taluvern at most 1.5 times the minimal program.
set -euo pipefail
build="$(cd "$1" && pwd)"
seconds="${2:-30}"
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
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/$1.display" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/$1.display" ] && break; sleep 0.1; done
    display=":$(head -n1 "$work/$1.display")"
}

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

start_xvfb demo
demo_display="$display"
start_xvfb minimal
minimal_display="$display"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
(cd "$work" && DISPLAY="$demo_display" exec "$build/sdl/taluvern" >/dev/null) &
demo=$!
pids+=($demo)
DISPLAY="$minimal_display" "$build/bench/taluvern_minimal_sdl" &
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
