#!/usr/bin/env bash
# End-to-end test of the real program in a window under Xvfb.
#   e2e.sh <path of taluvern> <case> [<a real XM module>]
# Each run gets its own X server (Xvfb picks a free display number) and its
# own empty working directory.
set -uo pipefail

program="$1"
case_name="$2"
module="${3:-}"

label="$case_name"
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/demo_text.sh"
start_x_server
export SDL_VIDEODRIVER=x11
export SDL_AUDIODRIVER=dummy

# Fullscreen is the window manager's to grant (SDL asks for it the standard
# way, _NET_WM_STATE_FULLSCREEN): that case runs under openbox.
if [ "$case_name" = fullscreen ] || [ "$case_name" = detail_fullscreen ]; then
    start_window_manager
fi

run="$work/run"
mkdir "$run"
cd "$run" || exit 1

# --- what the case needs in the working directory -------------------------
key="x"
signal=""
window_action=""  # an xdotool command done to the window instead of a key
before_key=()  # an xdotool command done to the window a second before the key
options=()
limit_file_size=""  # in KiB, with SIGXFSZ ignored: writes past it fail
case "$case_name" in
    screenshot) key="s" ;;
    upper_s) key="shift+s" ;;
    other_key) key="x" ;;
    create_fails) key="s"; mkdir taluvern.tga ;;
    write_fails)
        # The earlier screenshot must survive a write that fails part way.
        key="s"
        head -c 100000 /dev/urandom >taluvern.tga
        cp taluvern.tga "$work/earlier.tga"
        limit_file_size=150
        ;;
    link | dangling_link)
        # A link planted in the folder: "s" replaces the link itself and
        # writes nowhere else.
        key="s"
        printf 'not to be overwritten\n' >"$work/other.txt"
        if [ "$case_name" = link ]; then
            ln -s "$work/other.txt" taluvern.tga
        else
            ln -s "$work/made elsewhere.tga" taluvern.tga
        fi
        ;;
    disk_audio | broken_music | bad_audio_driver)
        export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
        [ "$case_name" = broken_music ] && printf 'this is no music\n' >talu.xm
        [ "$case_name" = bad_audio_driver ] && export SDL_AUDIODRIVER=no-such-driver
        ;;
    fifo_music | zero_music | huge_music)
        # Music files that once hung or exhausted memory: the demo starts
        # silently with one line about the file.
        export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
        case "$case_name" in
            fifo_music) mkfifo talu.xm; signal="INT" ;;  # no writer: opening it would wait for ever
            zero_music) ln -s /dev/zero talu.xm ;;
            huge_music)
                # A real module's header, then a hole up to 1 byte past 64 MiB.
                [ -f "$module" ] || fail "no module given"
                head -c 336 "$module" >talu.xm
                truncate -s $((64 * 1024 * 1024 + 1)) talu.xm
                ;;
        esac
        ;;
    terminate) signal="TERM" ;;
    hangup) signal="HUP" ;;
    window_closed) window_action="windowclose" ;;
    client_killed) window_action="windowkill" ;;
    no_display) ;;
    window) options=(--window 800x600) ;;
    # The demo drawn at a finer detail: the finest that fits, an explicit
    # one too fine for the window, and the finest following a resize.
    detail_auto) key="s"; options=(--window 640x480 --detail auto) ;;
    detail_too_fine) key="s"; options=(--window 640x480 --detail 3) ;;
    detail_resized) key="s"; options=(--window 640x480 --detail auto); before_key=(windowsize 960 720) ;;
    detail_fullscreen) key="s"; options=(--window 640x480 --detail auto); before_key=(key alt+Return) ;;
    # Smooth motion: frames as the display paces them, drawn between ticks,
    # at detail 2 and at 4 (1280x960 fits the 1280x1024 screen).
    motion_smooth) key="s"; options=(--window 640x480 --motion smooth --no-title --detail 2) ;;
    motion_smooth_detail4) key="s"; options=(--window 1280x960 --motion smooth --no-title --detail 4) ;;
    fullscreen) options=(--fullscreen) ;;
    mute)
        options=(--mute)
        export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
        ;;
    music)
        # The song named plays, not the talu.xm of the folder (broken here).
        [ -f "$module" ] || fail "no module given"
        cp "$module" "other song.xm"
        printf 'this is no music\n' >talu.xm
        options=(--music "other song.xm")
        export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
        ;;
    *) fail "unknown case" ;;
esac

# --- sanitizers -------------------------------------------------------------
# Under Xvfb SDL's renderer gets Mesa's software GL driver, which keeps caches
# in its static data and is unloaded when the display closes; the leak check
# at exit would then find those blocks unreferenced, in a library it can no
# longer name.  Loading the driver from the start keeps it mapped until the
# check (AddressSanitizer's runtime must come first).
preload=""
asan_runtime="$(ldd "$program" 2>/dev/null | awk '/libasan/ { print $3; exit }')"
if [ -n "$asan_runtime" ]; then
    preload="$asan_runtime"
    for driver in /usr/lib/*/dri/swrast_dri.so /usr/lib64/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so; do
        if [ -f "$driver" ]; then
            preload="$preload $driver"
            break
        fi
    done
    # The list of suppressions used is the sanitizer's, not the program's.
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
fi

# --- run ------------------------------------------------------------------
environment=()
[ -n "$preload" ] && environment+=("LD_PRELOAD=$preload")
# No display at all: SDL may still find a driver that shows nothing.
[ "$case_name" = no_display ] && environment=(-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "${environment[@]}")
(
    [ -n "$limit_file_size" ] && { trap '' XFSZ; ulimit -f "$limit_file_size"; }
    exec env "${environment[@]}" "$program" "${options[@]}" >"$work/stdout" 2>"$work/stderr"
) &
program_pid=$!

# Without a display the program ends by itself, before any window.
if [ "$case_name" = no_display ]; then
    wait_for_exit 300
    [ "$status" -eq 1 ] || fail "exit status $status"
    [ "$(cat "$work/stdout")" = "Please wait." ] || fail "stdout is not the loading line alone"
    # The last line is ours (a display library may have spoken before it).
    tail -n1 "$work/stderr" | grep -q '^taluvern: cannot open the display: no display found' ||
        fail "stderr does not say that there is no display"
    echo "ok ($case_name)"
    exit 0
fi

wait_for_window 600

case "$case_name" in
    disk_audio | broken_music | mute | music | bad_audio_driver | fifo_music | zero_music | huge_music)
        sleep 2 ;;  # let some music reach the file
    motion_smooth | motion_smooth_detail4) sleep 3 ;;  # a few seconds of the swim
    *) sleep 0.3 ;;
esac
if [ "${#before_key[@]}" -gt 0 ]; then
    if [ "${before_key[0]}" = key ]; then
        xdotool key --window "$window" "${before_key[@]:1}"
    else
        xdotool "${before_key[0]}" "$window" "${before_key[@]:1}"
    fi
    sleep 1
fi
window_geometry() { xdotool getwindowgeometry "$window" 2>/dev/null | awk '/Geometry:/ { print $2 }'; }
# On a busy machine a window may reach the whole screen a while after it is
# mapped or after Alt+Enter: wait for that (20 s at most) before the key.
case "$case_name" in
    fullscreen | detail_fullscreen)
        screen="$(xdotool getdisplaygeometry | tr ' ' x)"
        for _ in $(seq 100); do
            [ "$(window_geometry)" = "$screen" ] && break
            sleep 0.2
        done
        ;;
esac
# The window's size as the X server has it, before the key ends the run.
geometry="$(window_geometry)"
window_state="$(xprop -id "$window" _NET_WM_STATE 2>/dev/null)"
if [ -n "$signal" ]; then
    kill -s "$signal" "$program_pid"
elif [ -n "$window_action" ]; then
    xdotool "$window_action" "$window"
else
    xdotool key --window "$window" "$key"
fi

wait_for_exit 600

# --- checks ---------------------------------------------------------------
# What the program wrote on stderr, without the two lines with which SDL's
# disk audio driver announces itself.
program_stderr() {
    grep -v -e '^CRITICAL: You are using the SDL disk i/o audio driver!$' \
        -e '^CRITICAL:  Writing to file \[.*\]\.$' "$work/stderr"
}
no_stderr() {
    [ -z "$(program_stderr)" ] || fail "stderr is not empty"
}
screenshot_written() {
    [ -f taluvern.tga ] || fail "no taluvern.tga"
    [ "$(stat -c %s taluvern.tga)" -eq 192018 ] || fail "taluvern.tga is not 192018 bytes"
    local seen
    seen="$(identify -format '%m %w %h %[channels] %z' taluvern.tga 2>&1)"
    [ "$seen" = "TGA 320 200 srgb 8" ] || fail "identify reads taluvern.tga as: $seen"
}
# taluvern.tga holds a WIDTH x HEIGHT picture drawn at that size: not the
# 320x200 picture made larger in blocks.
detail_screenshot_written() {
    local width="$1" height="$2" seen blocks differ
    [ -f taluvern.tga ] || fail "no taluvern.tga"
    [ "$(stat -c %s taluvern.tga)" -eq $((18 + 3 * width * height)) ] || fail "taluvern.tga is not ${width}x${height}"
    seen="$(identify -format '%m %w %h %[channels] %z' taluvern.tga 2>&1)"
    [ "$seen" = "TGA $width $height srgb 8" ] || fail "identify reads taluvern.tga as: $seen"
    # Reduced to 320x200 and made larger again in blocks: a picture drawn
    # at 320x200 comes back unchanged; the finer one differs in its edges
    # and painted detail nearly everywhere.
    blocks="$work/blocks.ppm"
    convert taluvern.tga -sample 320x200! -sample "${width}x${height}!" "$blocks" || fail "convert failed"
    differ="$(compare -metric AE taluvern.tga "$blocks" null: 2>&1 | awk '{ print int($1) }')"
    [ "$differ" -gt $((width * height / 10)) ] ||
        fail "taluvern.tga is a 320x200 picture in blocks ($differ pixels differ)"
}
audio_file_has_sound() {
    [ -s "$work/audio.raw" ] || fail "no audio was written"
    [ "$(tr -d '\0' <"$work/audio.raw" | head -c 1 | wc -c)" -eq 1 ] || fail "the audio is silent"
}

case "$case_name" in
    screenshot | upper_s)
        [ "$status" -eq 0 ] || fail "exit status $status"
        stdout_is_the_whole_run
        # One line on stderr: where the picture went, as a full path.
        [ "$(program_stderr)" = "taluvern: saved the picture as $(pwd -P)/taluvern.tga" ] ||
            fail "stderr does not name the saved file"
        screenshot_written
        ;;
    detail_auto | detail_too_fine | detail_resized | detail_fullscreen)
        [ "$status" -eq 0 ] || fail "exit status $status"
        stdout_is_the_whole_run
        saved="taluvern: saved the picture as $(pwd -P)/taluvern.tga"
        case "$case_name" in
            detail_auto)
                [ "$(program_stderr)" = "$saved" ] || fail "stderr is not the saved line alone"
                detail_screenshot_written 640 400
                ;;
            detail_too_fine)
                # Said once, before the window opens, then the saved line.
                [ "$(program_stderr)" = "taluvern: the window is too small for --detail 3; drawing at detail 2"$'\n'"$saved" ] ||
                    fail "stderr does not say once that detail 3 does not fit"
                detail_screenshot_written 640 400
                ;;
            detail_resized)
                [ "$geometry" = "960x720" ] || fail "the window is $geometry, not 960x720"
                [ "$(program_stderr)" = "$saved" ] || fail "stderr is not the saved line alone"
                detail_screenshot_written 960 600
                ;;
            detail_fullscreen)
                # The 1280x1024 screen: a 1280x960 picture area, detail 4.
                grep -q '_NET_WM_STATE_FULLSCREEN' <<<"$window_state" || fail "the window is not fullscreen"
                [ "$(program_stderr)" = "$saved" ] || fail "stderr is not the saved line alone"
                detail_screenshot_written 1280 800
                ;;
        esac
        ;;
    motion_smooth | motion_smooth_detail4)
        [ "$status" -eq 0 ] || fail "exit status $status"
        stdout_is_the_whole_run
        # The saved line alone: no fall back to a coarser detail.
        [ "$(program_stderr)" = "taluvern: saved the picture as $(pwd -P)/taluvern.tga" ] ||
            fail "stderr is not the saved line alone"
        case "$case_name" in
            motion_smooth) detail_screenshot_written 640 400 ;;
            motion_smooth_detail4)
                [ "$geometry" = "1280x960" ] || fail "the window is $geometry, not 1280x960"
                detail_screenshot_written 1280 800
                ;;
        esac
        colours="$(identify -format '%k' taluvern.tga 2>&1)"
        [ "$colours" -gt 1 ] 2>/dev/null || fail "taluvern.tga is all one colour ($colours)"
        ;;
    window)
        [ "$status" -eq 0 ] || fail "exit status $status"
        [ "$geometry" = "800x600" ] || fail "the window is $geometry, not 800x600"
        stdout_is_the_whole_run
        no_stderr
        ;;
    fullscreen)
        [ "$status" -eq 0 ] || fail "exit status $status"
        screen="$(xdotool getdisplaygeometry | tr ' ' x)"
        [ "$geometry" = "$screen" ] || fail "the window is $geometry, not the whole screen ($screen)"
        grep -q '_NET_WM_STATE_FULLSCREEN' <<<"$window_state" || fail "the window is not fullscreen: $window_state"
        stdout_is_the_whole_run
        no_stderr
        ;;
    mute)
        [ "$status" -eq 0 ] || fail "exit status $status"
        stdout_is_the_whole_run
        # Not even SDL's disk driver announced itself: no device was opened.
        [ ! -s "$work/stderr" ] || fail "stderr is not empty"
        [ ! -e "$work/audio.raw" ] || fail "an audio device was opened"
        ;;
    music)
        [ "$status" -eq 0 ] || fail "exit status $status"
        stdout_is_the_whole_run
        no_stderr
        audio_file_has_sound
        ;;
    link | dangling_link)
        [ "$status" -eq 0 ] || fail "exit status $status"
        stdout_is_the_whole_run
        screenshot_written
        [ ! -L taluvern.tga ] || fail "taluvern.tga is still a link"
        [ "$(cat "$work/other.txt")" = "not to be overwritten" ] || fail "the link's target was written"
        [ ! -e "$work/made elsewhere.tga" ] || fail "a file was made where the link pointed"
        ;;
    window_closed | client_killed)
        # One line, status 1, no abort; the loss ends the run where it is.
        [ "$status" -eq 1 ] || fail "exit status $status"
        stdout_is "$start_lines"
        [ "$(program_stderr | wc -l)" -eq 1 ] || fail "not one line on stderr"
        program_stderr | grep -q '^taluvern: lost the display (' || fail "stderr does not say the display was lost"
        ;;
    other_key | terminate | hangup)
        [ "$status" -eq 0 ] || fail "exit status $status"
        stdout_is_the_whole_run
        no_stderr
        [ ! -e taluvern.tga ] || fail "a screenshot was written"
        ;;
    create_fails)
        [ "$status" -eq 255 ] || fail "exit status $status"
        stdout_is "${start_lines}Can't create file"$'\n'
        [ -d taluvern.tga ] || fail "the directory is gone"
        ;;
    write_fails)
        [ "$status" -eq 255 ] || fail "exit status $status"
        stdout_is "${start_lines}Can't write file"$'\n'
        cmp -s taluvern.tga "$work/earlier.tga" || fail "the earlier screenshot was not kept byte for byte"
        [ "$(ls -A | wc -l)" -eq 1 ] || fail "files were left behind: $(ls -A)"
        ;;
    disk_audio)
        [ "$status" -eq 0 ] || fail "exit status $status"
        stdout_is_the_whole_run
        no_stderr
        audio_file_has_sound
        ;;
    bad_audio_driver)
        [ "$status" -eq 0 ] || fail "exit status $status"
        stdout_is_the_whole_run
        [ "$(program_stderr | wc -l)" -eq 1 ] || fail "not one line on stderr"
        program_stderr | grep -q '^taluvern: cannot start the sound (.*no-such-driver.*); the demo runs without sound$' ||
            fail "stderr does not say why there is no sound"
        [ ! -e "$work/audio.raw" ] || fail "an audio device was opened"
        ;;
    fifo_music | zero_music | huge_music)
        [ "$status" -eq 0 ] || fail "exit status $status"
        stdout_is_the_whole_run
        [ "$(program_stderr | wc -l)" -eq 1 ] || fail "not one line on stderr"
        case "$case_name" in
            fifo_music | zero_music) reason='not a regular file' ;;
            huge_music) reason='larger than 64 MiB' ;;
        esac
        program_stderr | grep -q "^talu.xm: $reason" || fail "stderr does not name the file and the reason"
        [ -s "$work/audio.raw" ] || fail "the audio device was not fed"
        [ "$(tr -d '\0' <"$work/audio.raw" | head -c 1 | wc -c)" -eq 0 ] || fail "something was heard"
        ;;
    broken_music)
        [ "$status" -eq 0 ] || fail "exit status $status"
        stdout_is_the_whole_run
        [ "$(program_stderr | wc -l)" -eq 1 ] || fail "not one line on stderr"
        program_stderr | grep -q '^talu.xm: not an XM module' || fail "stderr does not name the file and the reason"
        [ -s "$work/audio.raw" ] || fail "the audio device was not fed"
        [ "$(tr -d '\0' <"$work/audio.raw" | head -c 1 | wc -c)" -eq 0 ] || fail "the broken module was heard"
        ;;
esac
echo "ok ($case_name)"
