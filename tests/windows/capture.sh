#!/usr/bin/env bash
# capture.sh WORK NATIVE_CAPTURE CASE MODULE: taluvern-capture.exe under Wine
# against the native taluvern-capture, run with the same options in folders
# of the same content: the frames, the palette and the sound must be the
# same bytes.
#   title      the first 2,000 frames, title included
#   animation  2,000 frames of the fish (--no-title)
#   music_file a talu.xm in the current folder (a changed copy of MODULE:
#              every XM module holds a 0x1A byte, the end of a file read as
#              text) is the song played
set -uo pipefail
windows_work="$1"
native="$(realpath "$2")"
case_name="$3"
module="$4"
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"

work="$(mktemp -d -p "$windows_work" "capture-$case_name.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL ($case_name): $*" >&2; exit 1; }

options=(--frames 2000)
outputs=(--raw frames --wav sound.wav)
song=""
case "$case_name" in
    title) ;;
    animation) options+=(--no-title) ;;
    music_file)
        options=(--frames 700 --no-title)
        outputs=(--wav sound.wav)
        # The module at another tempo (the BPM, a 16-bit number at byte 78),
        # so that it cannot pass for the built-in song.
        song="$work/talu.xm"
        cp "$module" "$song"
        printf '\x8c\x00' | dd of="$song" bs=1 seek=78 conv=notrunc status=none
        [ "$(od -An -tx1 -j37 -N1 "$song" | tr -d ' ')" = 1a ] || fail "the module holds no 0x1A byte"
        ;;
    *) fail "unknown case" ;;
esac

# run_in NAME PROGRAM...: runs it in the folder NAME (talu.xm put there first).
run_in() {
    local dir="$work/$1"
    shift
    mkdir "$dir"
    [ -n "$song" ] && cp "$song" "$dir/talu.xm"
    (cd "$dir" && "$@" "${options[@]}" "${outputs[@]}" >stdout 2>stderr </dev/null)
    local status=$?
    [ "$status" -eq 0 ] || { cat "$dir/stderr" >&2; fail "$1 ended with status $status"; }
}
run_in native "$native"
start=$SECONDS
run_in windows "$wine" "$programs/taluvern-capture.exe"
echo "under Wine: $((SECONDS - start)) s"

# Same files, same bytes: every frame, the palette, the sound.
for dir in native windows; do
    (cd "$work/$dir" && find . -type f ! -name stdout ! -name stderr | LC_ALL=C sort >"$work/$dir.list")
done
cmp -s "$work/native.list" "$work/windows.list" || fail "not the same files: $(diff "$work/native.list" "$work/windows.list" | head)"
[ "$(grep -c '/screen_' "$work/native.list")" -eq "$([ -n "$song" ] && echo 0 || echo 2000)" ] ||
    fail "the native capture did not write the frames asked for"
while read -r file; do
    cmp -s "$work/native/$file" "$work/windows/$file" || fail "$file differs: $(cmp "$work/native/$file" "$work/windows/$file")"
done <"$work/native.list"
# Both said the same, apart from Windows' line ends.
diff <(tr -d '\r' <"$work/windows/stderr") "$work/native/stderr" >/dev/null || fail "stderr differs: $(diff <(tr -d '\r' <"$work/windows/stderr") "$work/native/stderr")"

if [ -n "$song" ]; then
    # The file was played: without it the built-in song gives other sound.
    song=""
    run_in builtin "$native"
    ! cmp -s "$work/builtin/sound.wav" "$work/native/sound.wav" || fail "talu.xm was not played"
    tr -d '\r' <"$work/windows/stderr" | grep -q 'talu.xm' && fail "the Windows program complained about talu.xm"
fi
echo "ok ($case_name)"
