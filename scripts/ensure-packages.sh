# Sourced by run.sh and test.sh.  ensure_packages PKG... installs whatever of
# the named Debian packages is missing (as root), or prints the apt-get line.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" != "install ok installed" ]; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local line="apt-get install -y --no-install-recommends ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get update && sudo $line" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q >&2
    apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}

build_packages=(build-essential cmake pkg-config libsdl2-dev libopenmpt-dev libpng-dev)
tool_packages=(libfreetype-dev fonts-dejavu-core)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev clang-format xvfb xauth xdotool x11-utils openbox imagemagick ffmpeg)
# The fuzz targets: clang and its runtimes (libFuzzer comes with libclang-rt, which clang only recommends).
fuzz_packages=(clang libclang-rt-14-dev)
# Making and checking the Debian package (CPack's shlibdeps needs file and dpkg-dev).
package_packages=(file dpkg-dev lintian desktop-file-utils man-db)
# The web page and its browser tests (Node.js and npm come with Debian's
# nodejs and npm packages unless another Node.js is installed).
web_packages=(emscripten node-acorn dpkg-dev)
# The page's browser tests: Chromium, Firefox ESR and WebKitGTK's WebDriver
# (its MiniBrowser runs under Xvfb, from test_packages).
web_test_packages=(chromium firefox-esr webkit2gtk-driver)
# The Windows build (windows/build.sh): MinGW-w64 with posix threads, its
# zlib, zip; dpkg-dev unpacks the libraries' source packages.  Wine runs the
# Windows programs in the tests.
windows_packages=(mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev zip dpkg-dev)
windows_test_packages=(wine wine64 unzip)
