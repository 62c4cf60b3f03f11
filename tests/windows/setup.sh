#!/usr/bin/env bash
# setup.sh ZIP WORK: unpacks the Windows zip into WORK/programs, builds the
# stand-in ffmpeg.exe (fake_ffmpeg.cpp) as WORK/ffmpeg.exe and makes the
# Wine prefixes the tests run in: WORK/prefix for the programs without a
# window, WORK/prefix-x for those in a window under Xvfb (one at a time, so
# that the tests can end all of its Wine processes at once).
set -euo pipefail
zip_file="$1"
windows_work="$(mkdir -p "$2" && cd "$2" && pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"

[ -f "$zip_file" ] || { echo "no zip at $zip_file: run windows/build.sh first" >&2; exit 1; }
rm -rf "$windows_work/unpacked" "$programs"
unzip -q "$zip_file" -d "$windows_work/unpacked"
# The zip holds one folder, named as the zip.
mv "$windows_work/unpacked/$(basename "$zip_file" .zip)" "$programs"
rmdir "$windows_work/unpacked"
x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -Wall -Wextra -Werror -static -municode \
    "$(dirname "${BASH_SOURCE[0]}")/fake_ffmpeg.cpp" -o "$windows_work/ffmpeg.exe"

for prefix in prefix prefix-x; do
    [ -d "$windows_work/$prefix" ] && WINEPREFIX="$windows_work/$prefix" "$wineserver" -k 2>/dev/null || true
    rm -rf "${windows_work:?}/$prefix"
done
# No display while the prefix is made: Wine would show its progress window.
env -u DISPLAY "$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
# The second prefix shares the first's DLLs (about 600 MB) through hard
# links; the registry files, which Wine rewrites, are its own.
cp -al "$WINEPREFIX" "$windows_work/prefix-x"
find "$WINEPREFIX" -maxdepth 1 -name '*.reg' -exec cp --remove-destination {} "$windows_work/prefix-x/" \;
echo "ok (setup)"
