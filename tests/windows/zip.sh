#!/usr/bin/env bash
# zip.sh ZIP README: what the Windows zip holds.  Its one folder has the two
# programs, the README as text and the licences, nothing else; the programs
# are 64-bit console programs that need no DLL beyond those of Windows; each
# licence text is the one of what it names.
set -uo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../../windows" && pwd)/system-dlls.sh"
zip_file="$(realpath "$1")"
readme="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL (zip): $*" >&2; exit 1; }

name="$(basename "$zip_file" .zip)"
[[ "$name" =~ ^taluvern-[0-9]+\.[0-9]+\.[0-9]+-windows-x64$ ]] || fail "the zip is named $name"
unzip -q "$zip_file" -d "$work" || fail "unzip failed"
expected="$(printf "$name/%s\n" LICENSE.txt README.txt taluvern-capture.exe taluvern.exe \
    licences/SDL2.txt licences/gcc-runtime.txt licences/libopenmpt.txt licences/libpng.txt \
    licences/mingw-w64.txt licences/zlib.txt | LC_ALL=C sort)"
held="$(cd "$work" && find . -type f -printf '%P\n' | LC_ALL=C sort)"
[ "$held" = "$expected" ] || fail "the zip holds other files: $(diff <(echo "$expected") <(echo "$held"))"
[ -z "$(cd "$work" && find . -mindepth 1 -type d -empty)" ] || fail "the zip holds empty folders"
cd "$work/$name" || exit 1

# Only Windows' own DLLs; no MinGW, GCC, SDL or other library DLL.
for exe in taluvern.exe taluvern-capture.exe; do
    header="$(x86_64-w64-mingw32-objdump -p "$exe")" || fail "$exe is no PE file"
    grep -q 'file format pei-x86-64' <<<"$header" || fail "$exe is not a 64-bit x86 program"
    grep -q '^Subsystem.*(Windows CUI)' <<<"$header" || fail "$exe is not a console program"
    dlls="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$header" | tr 'A-Z' 'a-z')"
    grep -qx kernel32.dll <<<"$dlls" || fail "$exe imports no kernel32.dll: $dlls"
    foreign="$(grep -v -E "$system_dlls" <<<"$dlls")"
    [ -z "$foreign" ] || fail "$exe needs DLLs that Windows does not have: $foreign"
    x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.debug' && fail "$exe is not stripped"
    # Its icon and version for Explorer.
    x86_64-w64-mingw32-objdump -h "$exe" | grep -q ' \.rsrc ' || fail "$exe has no resources"
    version="${name#taluvern-}"
    version="${version%-windows-x64}"
    x86_64-w64-mingw32-strings -el "$exe" | grep -A1 -x ProductVersion | grep -qx "$version" ||
        fail "$exe does not carry the version $version"
done

# Text with Windows line ends, and the README's own text.
for text in *.txt licences/*.txt; do
    [ -s "$text" ] || fail "$text is empty"
    [ "$(grep -c $'\r$' "$text")" -eq "$(wc -l <"$text")" ] || fail "$text has lines without CR LF"
done
cmp -s <(tr -d '\r' <README.txt) "$readme" || fail "README.txt is not the README"
# Each licence names what it covers.
while read -r file phrase; do
    grep -qF "$phrase" "$file" || fail "$file does not hold '$phrase'"
done <<'LIST'
LICENSE.txt MIT License
licences/SDL2.txt Sam Lantinga
licences/libopenmpt.txt OpenMPT Project Developers
licences/libpng.txt PNG Reference Library License
licences/zlib.txt Jean-loup Gailly and Mark Adler
licences/mingw-w64.txt winpthreads
licences/gcc-runtime.txt GCC RUNTIME LIBRARY EXCEPTION
licences/gcc-runtime.txt GNU GENERAL PUBLIC LICENSE
LIST
echo "ok (zip)"
