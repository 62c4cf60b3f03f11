#!/usr/bin/env bash
# command_line.sh WORK NATIVE_TALUVERN NATIVE_CAPTURE: the Windows programs
# read their command line as the native ones do: for each case below both
# are run with the same arguments, and the exit status, stdout and stderr
# must be the same (Windows' line ends aside).  None of these cases gets as
# far as a window or a frame.
set -uo pipefail
windows_work="$1"
native_taluvern="$(realpath "$2")"
native_capture="$(realpath "$3")"
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"

work="$(mktemp -d -p "$windows_work" command-line.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

# One case a line: the program, then its arguments separated by "|".  In
# a name, "/" on Linux is "\" on Windows: the message must show the name as
# typed, with its backslash.
cases=(
    "taluvern|--bogus"
    "taluvern|-q"
    "taluvern|--window|10x10"
    "taluvern|--window"
    "taluvern|--fullscreen|extra"
    "taluvern|--help"
    "taluvern|--version"
    "taluvern|--music|no such dir/song.xm"
    "taluvern-capture|--bogus"
    "taluvern-capture|--frames|0|--wav|a.wav"
    "taluvern-capture|--fps|x|--wav|a.wav"
    "taluvern-capture|--frames|5"
    "taluvern-capture|--help"
    "taluvern-capture|--wav|a.wav|--music|no such dir/song.xm"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r -a words <<<"$entry"
    program="${words[0]}"
    args=("${words[@]:1}")
    windows_args=("${args[@]//\//\\}")
    native="$native_taluvern"
    [ "$program" = taluvern-capture ] && native="$native_capture"

    env -u DISPLAY -u WAYLAND_DISPLAY "$native" "${args[@]}" >native.out 2>native.err </dev/null
    native_status=$?
    env -u DISPLAY "$wine" "$programs/$program.exe" "${windows_args[@]}" >windows.raw.out 2>windows.raw.err </dev/null
    windows_status=$?
    tr -d '\r' <windows.raw.out >windows.out
    tr -d '\r' <windows.raw.err | sed 's|\\|/|g' >windows.err

    problem=""
    [ "$native_status" -eq "$windows_status" ] || problem="status $windows_status, natively $native_status"
    cmp -s native.out windows.out || problem="${problem:+$problem; }stdout differs"
    cmp -s native.err windows.err || problem="${problem:+$problem; }stderr differs"
    # The names are the only backslashes the Windows program should print.
    if [ "$entry" != "${entry//\//}" ]; then
        grep -qF "${windows_args[-1]}" windows.raw.err || problem="${problem:+$problem; }the name is not shown as typed"
    fi
    if [ -n "$problem" ]; then
        echo "FAIL ($program ${args[*]}): $problem" >&2
        diff native.out windows.out | head -n 8 >&2
        diff native.err windows.err | head -n 8 >&2
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "ok (${#cases[@]} command lines)"
