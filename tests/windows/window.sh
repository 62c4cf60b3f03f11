#!/usr/bin/env bash
# window.sh WORK CASE: taluvern.exe under Wine in a window under Xvfb, driven
# with xdotool, in an empty folder of its own.
#   save       the window shows the demo; "s" ends it, saves taluvern.tga
#              and names it; the credits follow
#   replace    "s" replaces an earlier taluvern.tga
#   read_only  an earlier taluvern.tga that is read-only is kept as it was
#   folder     a folder named taluvern.tga is kept; "s" says it cannot
#   other_key  another key ends it with the credits, nothing saved
set -uo pipefail
windows_work="$1"
case_name="$2"
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
# Its own prefix, so that every Wine process of the run can be ended with it.
export WINEPREFIX="$windows_work/prefix-x"

label="windows_$case_name"
source "$(dirname "${BASH_SOURCE[0]}")/../sdl/x_session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../sdl/demo_text.sh"
end_wine() {
    "$wineserver" -k 2>/dev/null
    cleanup
}
trap end_wine EXIT
start_x_server
export SDL_AUDIODRIVER=dummy

run="$work/run"
mkdir "$run"
cd "$run" || exit 1
key=s
options=()
case "$case_name" in
    save) options=(--no-title) ;;  # the fish: a picture of high contrast
    replace | read_only)
        # The window is read a moment before the key: during the title its
        # line may fade in meanwhile (seen on a busy machine), so the picture
        # compared with the saved one is the fish's, as in save.
        [ "$case_name" = replace ] && options=(--no-title)
        head -c 100000 /dev/urandom >taluvern.tga
        cp taluvern.tga "$work/earlier.tga"
        # Read-only the Windows way: as root Wine would not take the missing
        # write bits for it.
        if [ "$case_name" = read_only ]; then
            "$wine" cmd /c attrib +r taluvern.tga >/dev/null 2>&1 </dev/null
            "$wine" cmd /c attrib taluvern.tga 2>/dev/null </dev/null | grep -q '^ *A* *R ' ||
                fail "taluvern.tga is not read-only for Wine"
        fi
        ;;
    folder) mkdir taluvern.tga ;;
    other_key) key=x ;;
    *) fail "unknown case" ;;
esac

# stdin no console: the program then does not wait for a key at its end.
"$wine" "$programs/taluvern.exe" "${options[@]}" >"$work/stdout" 2>"$work/stderr" </dev/null &
program_pid=$!
wait_for_window 900
sleep 1

# What the window shows: the demo's picture, 4:3 in the 960x720 window,
# not one flat colour.  Kept beside the prefixes for a person to look at.
picture="$windows_work/window-$case_name.png"
import -window "$window" "$picture" 2>/dev/null || fail "could not read the window's picture"
seen="$(identify -format '%w %h %k' "$picture")"
read -r width height colours <<<"$seen"
[ "$width x $height" = "960 x 720" ] || fail "the window is ${width}x$height, not 960x720"
[ "$colours" -ge 64 ] || fail "the window shows $colours colours, not the demo"

xdotool key --window "$window" "$key"
wait_for_exit 600

# Windows ends its lines with CR LF; the lines themselves are the Linux ones.
tr -d '\r' <"$work/stdout" >"$work/stdout.lf" && mv "$work/stdout.lf" "$work/stdout"
tr -d '\r' <"$work/stderr" >"$work/stderr.lf" && mv "$work/stderr.lf" "$work/stderr"
screenshot_written() {
    [ -f taluvern.tga ] || fail "no taluvern.tga"
    [ "$(stat -c %s taluvern.tga)" -eq 192018 ] || fail "taluvern.tga is not 192018 bytes"
    local seen
    seen="$(identify -format '%m %w %h %[channels] %z %k' taluvern.tga 2>&1)"
    read -r format w h channels depth colours <<<"$seen"
    [ "$format $w $h $channels $depth" = "TGA 320 200 srgb 8" ] || fail "identify reads taluvern.tga as: $seen"
    [ "$colours" -ge 16 ] || fail "taluvern.tga has $colours colours, not the demo"
    # The window showed that picture, a moment earlier: the water has moved
    # a little since, so both are compared at 16x12, 4:3.  Measured here:
    # about 0.005; the picture upside down 0.016, its red and blue swapped
    # or a black window far more.
    convert "$picture" -resize '16x12!' "$work/window-small.png"
    convert taluvern.tga -resize '16x12!' "$work/saved-small.png"
    local distance
    distance="$(compare -metric RMSE "$work/window-small.png" "$work/saved-small.png" null: 2>&1 |
        sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')"
    echo "the window's picture and taluvern.tga differ by $distance (RMSE, 0 to 1)"
    cp taluvern.tga "$windows_work/window-$case_name.tga"
    awk -v d="$distance" 'BEGIN { exit !(d != "" && d < 0.009) }' || fail "the window did not show the saved picture"
}
only_file_left() {
    [ "$(ls -A | wc -l)" -eq 1 ] || fail "files were left behind: $(ls -A)"
}
# The folder as Windows names it: drive Z: is the root of the Linux tree.
windows_folder="Z:$(pwd -P | tr / '\\')"

case "$case_name" in
    save | replace)
        [ "$status" -eq 0 ] || fail "exit status $status"
        stdout_is_the_whole_run
        [ "$(cat "$work/stderr")" = "taluvern: saved the picture as $windows_folder\\taluvern.tga" ] ||
            fail "stderr does not name the saved file"
        screenshot_written
        only_file_left
        ;;
    read_only | folder)
        [ "$status" -eq 255 ] || fail "exit status $status"
        stdout_is "${start_lines}Can't create file"$'\n'
        [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "not one line on stderr"
        reason="Is a directory"
        [ "$case_name" = read_only ] && reason="Permission denied"
        [ "$(cat "$work/stderr")" = "taluvern: cannot create taluvern.tga: $reason" ] ||
            fail "stderr does not say why"
        if [ "$case_name" = folder ]; then
            [ -d taluvern.tga ] || fail "the folder is gone"
        else
            cmp -s taluvern.tga "$work/earlier.tga" || fail "the earlier picture was not kept byte for byte"
        fi
        only_file_left
        ;;
    other_key)
        [ "$status" -eq 0 ] || fail "exit status $status"
        stdout_is_the_whole_run
        [ ! -s "$work/stderr" ] || fail "stderr is not empty"
        [ ! -e taluvern.tga ] || fail "a screenshot was written"
        ;;
esac
echo "ok ($case_name)"
