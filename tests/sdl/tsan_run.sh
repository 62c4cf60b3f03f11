#!/usr/bin/env bash
# The real program, built with ThreadSanitizer (TALUVERN_TSAN), in a window
# under Xvfb: it animates for a while with music going to SDL's disk audio
# driver, so the clock tick, the audio thread and the main loop all run,
# then a key ends it.  Any ThreadSanitizer report fails the run.
#   tsan_run.sh <path of taluvern> [<seconds of animation, default 30>]
# TSAN_OPTIONS is the caller's; test.sh sets halt_on_error, exitcode and the
# suppressions (tests/tsan.supp).
set -uo pipefail

program="$(realpath "$1")"
seconds="${2:-30}"

label="tsan_run"
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
start_x_server
export SDL_VIDEODRIVER=x11
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"

mkdir "$work/run"
cd "$work/run" || exit 1
"$program" >"$work/stdout" 2>"$work/stderr" &
program_pid=$!

# Start-up under ThreadSanitizer is slow: up to two minutes for the window.
wait_for_window 1200

# The animation runs; a report ends the program early (halt_on_error).
for _ in $(seq "$seconds"); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 1
done
kill -0 "$program_pid" 2>/dev/null && xdotool key --window "$window" x

wait_for_exit 1200
grep -qE "(WARNING|ERROR|FATAL): ThreadSanitizer" "$work/stderr" && fail "ThreadSanitizer reported (exit status $status)"
[ "$status" -eq 0 ] || fail "exit status $status"
grep -qx "Demo animation is over" "$work/stdout" || fail "the animation did not end with the key"
echo "tsan_run: ${seconds} s of animation, no ThreadSanitizer report"
