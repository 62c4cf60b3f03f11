# Sourced by the tests of the Windows programs: runs them under Wine, without
# Wine's own chatter.  Expects `windows_work`, the folder setup.sh made: the
# unpacked zip in programs/ and the Wine prefixes.
# The 64-bit loader; Debian puts no wine64 on the PATH.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEDEBUG=-all
# No dialogs offering to install Wine's .NET and HTML engines.
export WINEDLLOVERRIDES="mscoree,mshtml="
windows_work="$(cd "$windows_work" && pwd)"  # Wine wants absolute paths
export WINEPREFIX="$windows_work/prefix"
programs="$windows_work/programs"
