# Sourced by the scripts that run the real program under Xvfb (e2e.sh,
# tsan_run.sh): a work folder removed at exit, an X server of the run's own
# (and a window manager on it, where asked), and waits for the program's
# window and for its end.  The caller sets
# `label` (named in failure messages) before sourcing it.
work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill -9 "$program_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($label): $*" >&2
    if [ -f "$work/stdout" ]; then echo "--- stdout:" >&2; cat "$work/stdout" >&2; echo >&2; fi
    if [ -f "$work/stderr" ]; then echo "--- stderr:" >&2; cat "$work/stderr" >&2; fi
    if [ -s "$work/xvfb.log" ]; then echo "--- Xvfb:" >&2; cat "$work/xvfb.log" >&2; fi
    if [ -s "$work/wm.log" ]; then echo "--- openbox:" >&2; cat "$work/wm.log" >&2; fi
    exit 1
}

# Starts Xvfb on a free display number and exports DISPLAY.  Two servers
# that look for a free number at the same moment can take each other's
# socket away, so servers start one at a time, and each is checked to take
# connections.  -noreset: by default the server resets whenever its last
# client leaves (the check below is one), and a client that connects while
# it resets can be turned away; openbox then ends at once with "Failed to
# open the display".
start_x_server() {
    exec 4>"${TMPDIR:-/tmp}/taluvern-e2e-xvfb.lock"
    flock 4
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" 4>&- &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"
    xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb takes no connections on $DISPLAY"
    flock -u 4
    exec 4>&-
}

# The window manager's check window, once one has taken the screen: the
# root names it and it names itself (a name left on the root by a window
# manager that has ended points at a window that is gone).
window_manager_running() {
    local check
    check="$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ { print $NF }')"
    [ -n "$check" ] && xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id # $check\$"
}

# Starts openbox on the display (its output in $work/wm.log) and waits up to
# 60 s for it to take the screen; it took over 20 s with three busy processes
# per core.  If it ends before that, it is started once more, and that is
# said on stderr with what it wrote.
start_window_manager() {
    local attempt deadline
    for attempt in 1 2; do
        openbox --sm-disable >>"$work/wm.log" 2>&1 &
        wm_pid=$!
        deadline=$((SECONDS + 60))
        while [ "$SECONDS" -lt "$deadline" ]; do
            window_manager_running && return 0
            kill -0 "$wm_pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$wm_pid" 2>/dev/null; then
            fail "openbox did not take the screen in 60 s"
        fi
        wait "$wm_pid"
        local wm_status=$?
        wm_pid=""
        [ "$attempt" -eq 2 ] && fail "openbox ended again with status $wm_status before taking the screen"
        {
            echo "($label) openbox ended with status $wm_status before taking the screen; starting it again. It wrote:"
            cat "$work/wm.log"
        } >&2
    done
}

# wait_for_window TENTHS: sets `window` once the program has said it started
# and its window is there (SDL may replace its first window while it sets up
# the renderer); fails after TENTHS tenths of a second or if the program ends.
wait_for_window() {
    window=""
    for _ in $(seq "$1"); do
        # (A Windows program under Wine ends its lines with CR LF.)
        if grep -qE $'^Starting demo animation\r?$' "$work/stdout" 2>/dev/null; then
            window="$(xdotool search --name '^TALU VERN$' 2>/dev/null | head -n1)"
            [ -n "$window" ] && return 0
        fi
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "no window appeared"
}

# wait_for_exit TENTHS: sets `status` to the program's exit status; fails if
# it still runs after TENTHS tenths of a second.
wait_for_exit() {
    status=""
    for _ in $(seq "$1"); do
        if ! kill -0 "$program_pid" 2>/dev/null; then
            wait "$program_pid"
            status=$?
            program_pid=""
            return 0
        fi
        sleep 0.1
    done
    fail "the program did not end"
}
