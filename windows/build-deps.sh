#!/usr/bin/env bash
# windows/build-deps.sh DEPS_DIR: SDL2, libopenmpt and libpng as static
# libraries for 64-bit Windows, built with MinGW-w64 from Debian's source
# packages: SDL2 and libopenmpt of the versions the native program links, so
# that both run the same library code; libpng of the version apt offers.
# zlib is Debian's own build for MinGW (libz-mingw-w64-dev).
#
# They are installed into DEPS_DIR/prefix and reused while the version and
# the recipe stay the same; only a library that changed is built again.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$top/scripts/debian-source.sh"
deps="$(mkdir -p "$1" && cd "$1" && pwd)"
prefix="$deps/prefix"
toolchain="$top/windows/toolchain-x86_64-w64-mingw32.cmake"
triple=x86_64-w64-mingw32
jobs="$(nproc)"
# Bit-exact floating point, as in the rest of the program.
flags="-O2 -ffp-contract=off"
# Raise when a recipe below changes, so that the cache is rebuilt.
recipe=1

# source_of DEV WHICH: the source package behind the -dev package DEV and the
# version to build: that of the installed DEV (WHICH=installed), or "newest":
# the newest that the archive still gives (it may keep only the newest).
source_of() {
    local dev="$1" which="$2" package version=newest
    package="$(dpkg-query -W -f='${source:Package}' "$dev" 2>/dev/null || true)"
    [ "$which" = installed ] && version="$(dpkg-query -W -f='${source:Version}' "$dev" 2>/dev/null || true)"
    if [ -z "$package" ] || [ -z "$version" ]; then
        echo "build-deps: $dev is not installed; its version is the one to build" >&2
        exit 1
    fi
    echo "$package $version"
}

# unpack_newest PACKAGE DEST: the newest version of the source package that
# can be fetched (an index may name one whose files are gone); prints it.
unpack_newest() {
    local version
    for version in $(apt-cache "${debian_source_apt_options[@]}" showsrc "$1" | sed -n 's/^Version: //p' | sort -V -r -u); do
        debian_source_unpack "$1" "$version" "$2" && { echo "$version"; return 0; }
    done
    echo "build-deps: no source of $1 could be fetched" >&2
    return 1
}

build_sdl2() {
    cmake -S "$1" -B "$1/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="-ffp-contract=off" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
    cmake --build "$1/build" -j"$jobs"
    cmake --install "$1/build"
}

build_libopenmpt() {
    (cd "$1" && PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH= ./configure --host=$triple --prefix="$prefix" \
        --disable-shared --enable-static \
        --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
        --without-portaudio --without-portaudiocpp --without-sndfile --without-flac --without-zlib \
        --without-pulseaudio --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
        CC=$triple-gcc-posix CXX=$triple-g++-posix CFLAGS="$flags" CXXFLAGS="$flags" &&
        make -j"$jobs" && make install)
}

build_libpng() {
    cmake -S "$1" -B "$1/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="-ffp-contract=off" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
    cmake --build "$1/build" -j"$jobs"
    cmake --install "$1/build"
}

# name, the -dev package whose version is built, which version, the build
# function.  SDL2 and libopenmpt are exactly the native program's, so that
# both play the same music; libpng writes the capture's PNG files only.
libraries=(
    "SDL2 libsdl2-dev installed build_sdl2"
    "libopenmpt libopenmpt-dev installed build_libopenmpt"
    "libpng libpng-dev newest build_libpng"
)

mkdir -p "$prefix" "$deps/logs"
fetched=
for entry in "${libraries[@]}"; do
    read -r name dev which build <<<"$entry"
    read -r package version <<<"$(source_of "$dev" "$which")"
    stamp="$prefix/.built-$name"
    want="$package $version recipe $recipe"
    [ "$(cat "$stamp" 2>/dev/null)" = "$want" ] && continue
    if [ -z "$fetched" ]; then
        debian_source_setup "$deps"
        fetched=1
    fi
    source_dir="$deps/source/$name"
    if [ "$version" = newest ]; then
        version="$(unpack_newest "$package" "$source_dir")"
    else
        debian_source_unpack "$package" "$version" "$source_dir"
    fi
    echo "build-deps: building $name $version for Windows (a few minutes)" >&2
    start=$SECONDS
    log="$deps/logs/$name.log"
    "$build" "$source_dir" >"$log" 2>&1 || { tail -40 "$log" >&2; echo "build-deps: $name failed; see $log" >&2; exit 1; }
    echo "$want" >"$stamp"
    echo "$version" >"$prefix/.version-$name"
    echo "build-deps: $name built in $((SECONDS - start)) s" >&2
    # The build tree is not needed again; the unpacked source keeps the licence texts.
    rm -rf "$source_dir/build"
done
