#!/usr/bin/env bash
# faults.sh WORK NATIVE_CAPTURE FAKE_FFMPEG_EXE: taluvern-capture.exe under
# Wine with bad music files and with ffmpeg, without a display.  Where Linux
# has the same case, the native capture is run beside it in a folder of the
# same content and both must say and write the same; Windows' own cases
# (device names) have their line here.  ffmpeg is a stand-in on both sides
# (FAKE_FFMPEG_EXE, built from fake_ffmpeg.cpp, and a shell script for the
# native one) that records its arguments and the bytes it was given.
set -uo pipefail
windows_work="$1"
native="$(realpath "$2")"
fake_ffmpeg_exe="$(realpath "$3")"
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
export LC_ALL=C.UTF-8  # names with "ä" reach Wine as UTF-8

work="$(mktemp -d -p "$windows_work" faults.XXXXXX)"
trap 'rm -rf "$work"' EXIT
failures=0
problem() { echo "FAIL ($case_name): $*" >&2; failures=$((failures + 1)); }
module="$(dirname "$(realpath "${BASH_SOURCE[0]}")")/../../data/talu.xm"
windows_path() { printf 'Z:%s' "$(tr / '\\' <<<"$1")"; }

# The two ffmpeg stand-ins, each alone in its folder.
mkdir -p "$work/bin-native" "$work/bin-windows"
cp "$fake_ffmpeg_exe" "$work/bin-windows/ffmpeg.exe"
cat >"$work/bin-native/ffmpeg" <<'SCRIPT'
#!/usr/bin/env bash
line=""
for argument in "$@"; do line+="$argument"$'\t'; done
printf '%sstdin=%s\n' "$line" "$(wc -c)" >>"$FAKE_FFMPEG_LOG"
last="${*: -1}"
[ "${last#file:}" != "$last" ] && echo "fake video" >"${last#file:}"
exit "${FAKE_FFMPEG_STATUS:-0}"
SCRIPT
chmod +x "$work/bin-native/ffmpeg"

# run SIDE ARGS...: the capture of SIDE (native, windows) in $work/$case/SIDE,
# made by `prepare` first; sets status.  The Windows side gets "/" in its
# arguments as "\", its lines with LF only and "\" as "/" in stderr.log.
run() {
    local side="$1"
    shift
    local dir="$work/$case_name/$side"
    mkdir -p "$dir"
    (cd "$dir" && prepare)
    if [ "$side" = native ]; then
        (cd "$dir" && PATH="$work/bin-native:$PATH" FAKE_FFMPEG_LOG="$dir.ffmpeg.log" \
            "$native" "$@" >stdout.log 2>stderr.log </dev/null)
        status=$?
    else
        (cd "$dir" && WINEPATH="$ffmpeg_path" FAKE_FFMPEG_LOG="$(windows_path "$dir.ffmpeg.log")" \
            "$wine" "$programs/taluvern-capture.exe" "${@//\//\\}" >stdout.raw 2>stderr.raw </dev/null)
        status=$?
        tr -d '\r' <"$dir/stdout.raw" >"$dir/stdout.log"
        tr -d '\r' <"$dir/stderr.raw" | sed 's|\\|/|g' >"$dir/stderr.log"
        rm "$dir/stdout.raw" "$dir/stderr.raw"
        [ -f "$dir.ffmpeg.log" ] && sed -i 's|\\|/|g' "$dir.ffmpeg.log"
    fi
}
# same ARGS...: both sides with ARGS; their status, lines, files and the
# arguments their ffmpeg was given must be the same.
same() {
    run native "$@"
    local native_status=$status
    run windows "$@"
    [ "$status" -eq "$native_status" ] || problem "status $status, natively $native_status"
    diff -r "$work/$case_name/native" "$work/$case_name/windows" >"$work/diff" 2>&1 ||
        problem "not the same: $(head -n 8 "$work/diff")"
    if [ -f "$work/$case_name/native.ffmpeg.log" ]; then
        cmp -s "$work/$case_name/native.ffmpeg.log" "$work/$case_name/windows.ffmpeg.log" ||
            problem "ffmpeg was started otherwise: $(diff "$work/$case_name/native.ffmpeg.log" "$work/$case_name/windows.ffmpeg.log" | head -n 8)"
    fi
}
stderr_is() {
    local seen
    seen="$(cat "$work/$case_name/windows/stderr.log")"
    [ "$seen" = "$1" ] || problem "stderr is: $seen"
}

ffmpeg_path="$(windows_path "$work/bin-windows")"
prepare() { :; }

# --- music files --------------------------------------------------------
# A song asked for by a device's name or a folder's is refused, before any
# frame; Windows' device names are no files whatever their extension, nor
# is a name in the device namespace (\\.\pipe\x written with "/" here).
for name in NUL con.xm COM1 aux.xm "a folder" //./pipe/x //./C:; do
    case_name="music '$name'"
    prepare() { mkdir "a folder"; }
    run windows --music "$name" --wav a.wav
    [ "$status" -eq 1 ] || problem "status $status"
    stderr_is "taluvern-capture: cannot read music file '$name': not a regular file"
    [ ! -e "$work/$case_name/windows/a.wav" ] || problem "a.wav was written"
done

# talu.xm that cannot be played: one line, and the demo runs without music.
case_name="talu.xm a folder"
prepare() { mkdir talu.xm; }
same --frames 70 --wav a.wav
case_name="talu.xm too large"
prepare() { head -c 336 "$module" >talu.xm; truncate -s $((64 * 1024 * 1024 + 1)) talu.xm; }
same --frames 70 --wav a.wav
rm -f "$work/$case_name"/*/talu.xm  # 64 MiB each
case_name="talu.xm not a module"
prepare() { printf 'this is no music\r\n\x1a\n' >talu.xm; }
same --frames 70 --wav a.wav

# --- ffmpeg -------------------------------------------------------------
# The video through ffmpeg, into a folder whose name has a space and an "ä":
# the same arguments, the same bytes to each ffmpeg, only the video left.
case_name="video"
prepare() { mkdir "out dir ä"; }
same --frames 3 --video "out dir ä/my video.mkv"
case_name="video, ffmpeg fails"
export FAKE_FFMPEG_STATUS=3
same --frames 3 --video "out dir ä/my video.mkv"
unset FAKE_FFMPEG_STATUS
# No ffmpeg.exe anywhere: said before any frame, nothing written.
case_name="no ffmpeg"
ffmpeg_path=""
run windows --frames 3 --video "out dir ä/my video.mkv"
[ "$status" -eq 1 ] || problem "status $status"
grep -q "^taluvern-capture: --video needs ffmpeg.exe" "$work/$case_name/windows/stderr.log" ||
    problem "stderr does not say that ffmpeg.exe is missing: $(cat "$work/$case_name/windows/stderr.log")"
[ -z "$(ls -A "$work/$case_name/windows/out dir ä")" ] || problem "files were written: $(ls -A "$work/$case_name/windows/out dir ä")"

[ "$failures" -eq 0 ] || exit 1
echo "ok (faults)"
