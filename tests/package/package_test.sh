#!/usr/bin/env bash
# The Debian package, built as a user would build it and checked as
# installed: unpacked into a throw-away root (dpkg -x), so the machine
# running the tests is left as it was.
#   package_test.sh <source dir> <work dir> <project version>
set -uo pipefail
top="$1"
work="$2"
version="$3"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mkdir -p "$work"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT

# The build folder is kept between runs: a second run builds only what changed.
deb="$(bash "$top/scripts/build-package.sh" "$work/build" | tail -n1)" || fail "the package was not built"
[ -f "$deb" ] || fail "no .deb: '$deb'"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# --- control fields ---------------------------------------------------------
[ "$(dpkg-deb -f "$deb" Package)" = taluvern ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version-1"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
# Found by dpkg-shlibdeps from the program's libraries, not written by hand.
depended_on="$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')"
for library in libc6 libstdc++6 libsdl2-2.0-0 libopenmpt0; do
    grep -qxF "$library" <<<"$depended_on" || fail "Depends lacks $library"
done

# --- the files, unpacked ------------------------------------------------------
dpkg -x "$deb" "$root" || fail "dpkg -x"
expected_files=(
    usr/games/taluvern
    usr/share/applications/taluvern.desktop
    usr/share/man/man6/taluvern.6.gz
    usr/share/doc/taluvern/README.md
    usr/share/doc/taluvern/copyright
    usr/share/doc/taluvern/changelog.Debian.gz
)
for size in 16 24 32 48 64 128 256; do
    expected_files+=("usr/share/icons/hicolor/${size}x${size}/apps/taluvern.png")
done
for file in "${expected_files[@]}"; do
    [ -f "$root/$file" ] || fail "the package has no /$file"
done
# Nothing else (dpkg -x also makes the folders).
extra="$(cd "$root" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "${expected_files[@]}" | sort))"
[ -z "$extra" ] || fail "files not expected: $extra"

for size in 16 24 32 48 64 128 256; do
    seen="$(identify -format '%m %wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/taluvern.png" 2>&1)"
    [ "$seen" = "PNG ${size}x${size}" ] || fail "icon ${size}x${size} reads as: $seen"
done

out="$("$root/usr/games/taluvern" --version 2>&1)"
[ "$out" = "taluvern $version" ] || fail "the installed program says '$out' to --version"
echo "installed program: $out"
# The one in the package is stripped and built without the sanitizers.
file -b "$root/usr/games/taluvern" | grep -q ', stripped' || fail "the program is not stripped"
! ldd "$root/usr/games/taluvern" | grep -q libasan || fail "the program was built with AddressSanitizer"

# --- the manual page: rendered without a warning -----------------------------
warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man6/taluvern.6.gz" 2>&1 >/dev/null)"
[ -z "$warnings" ] || fail "man -l warns: $warnings"
page="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$root/usr/share/man/man6/taluvern.6.gz" 2>/dev/null)"
for part in NAME SYNOPSIS OPTIONS KEYS FILES ENVIRONMENT "EXIT STATUS" --fullscreen --window --mute --music \
            --no-title --version talu.xm taluvern.tga Alt+Enter "taluvern $version"; do
    grep -qF -- "$part" <<<"$page" || fail "the manual page has no '$part'"
done
echo "man -l: no warnings"

# --- the desktop entry ----------------------------------------------------------
report="$(desktop-file-validate "$root/usr/share/applications/taluvern.desktop" 2>&1)" ||
    fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qx 'Exec=taluvern' "$root/usr/share/applications/taluvern.desktop" || fail "the entry does not start taluvern"
grep -qx 'Icon=taluvern' "$root/usr/share/applications/taluvern.desktop" || fail "the entry does not name the icon"
echo "desktop-file-validate: passes"

# --- lintian: no errors; its warnings are listed -----------------------------------
lintian_out="$(lintian --no-cfg "$deb" 2>&1)"
lintian_status=$?
echo "lintian:"
printf '%s\n' "${lintian_out:-(nothing to say)}"
grep -q '^E: ' <<<"$lintian_out" && fail "lintian finds errors"
[ "$lintian_status" -eq 0 ] || fail "lintian ended with status $lintian_status"

# --- apt can install it on this system (its dependencies are all there to have) ------
plan="$(apt-get install --simulate --no-install-recommends "$deb" 2>&1)" || fail "apt-get cannot install it: $plan"
grep -q '^Inst taluvern ' <<<"$plan" || grep -q 'taluvern is already the newest' <<<"$plan" ||
    fail "apt-get would not install taluvern: $plan"
echo "apt-get install --simulate: would install it"
echo "ok (package)"
