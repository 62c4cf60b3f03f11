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

work="$(mktemp -d)"
xvfb_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill -9 "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL (tsan_run): $*" >&2
    if [ -f "$work/stdout" ]; then echo "--- stdout:" >&2; cat "$work/stdout" >&2; echo >&2; fi
    if [ -f "$work/stderr" ]; then echo "--- stderr:" >&2; cat "$work/stderr" >&2; fi
    if [ -s "$work/xvfb.log" ]; then echo "--- Xvfb:" >&2; cat "$work/xvfb.log" >&2; fi
    exit 1
}

# The X server as tests/sdl/e2e.sh starts it: a free display number, one
# server starting at a time.
exec 4>"${TMPDIR:-/tmp}/taluvern-e2e-xvfb.lock"
flock 4
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" 4>&- &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb takes no connections on $DISPLAY"
flock -u 4
exec 4>&-
export SDL_VIDEODRIVER=x11
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"

mkdir "$work/run"
cd "$work/run" || exit 1
"$program" >"$work/stdout" 2>"$work/stderr" &
program_pid=$!

# Start-up under ThreadSanitizer is slow: up to two minutes for the window.
window=""
for _ in $(seq 1200); do
    if grep -qx "Starting demo animation" "$work/stdout" 2>/dev/null; then
        window="$(xdotool search --name '^TALU VERN$' 2>/dev/null | head -n1)"
        [ -n "$window" ] && break
    fi
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$window" ] || fail "no window appeared"

# The animation runs; a report ends the program early (halt_on_error).
for _ in $(seq "$seconds"); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 1
done
kill -0 "$program_pid" 2>/dev/null && xdotool key --window "$window" x

status=""
for _ in $(seq 1200); do
    if ! kill -0 "$program_pid" 2>/dev/null; then
        wait "$program_pid"
        status=$?
        program_pid=""
        break
    fi
    sleep 0.1
done
[ -n "$status" ] || fail "the program did not end after the key"
grep -qE "(WARNING|ERROR|FATAL): ThreadSanitizer" "$work/stderr" && fail "ThreadSanitizer reported (exit status $status)"
[ "$status" -eq 0 ] || fail "exit status $status"
grep -qx "Demo animation is over" "$work/stdout" || fail "the animation did not end with the key"
echo "tsan_run: ${seconds} s of animation, no ThreadSanitizer report"
