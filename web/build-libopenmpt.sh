#!/usr/bin/env bash
# build-libopenmpt.sh WORKDIR: libopenmpt as a static WebAssembly library,
# from Debian's source package of the version the native build links, so the
# page and the native program play the music with the same code.
#
# The source comes through apt with a configuration of our own under WORKDIR
# (deb-src entries made from the machine's own deb entries); the machine's apt
# sources are never changed.  The result is kept in WORKDIR/prefix and reused
# while the version stays the same.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/debian-source.sh"
work="$(mkdir -p "$1" && cd "$1" && pwd)"
prefix="$work/prefix"

version="$(dpkg-query -W -f='${Version}' libopenmpt-dev 2>/dev/null || true)"
if [ -z "$version" ]; then
    echo "build-libopenmpt: libopenmpt-dev is not installed; its version is the one to build" >&2
    exit 1
fi
stamp="$prefix/.version"
if [ -f "$prefix/lib/libopenmpt.a" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$version" ]; then
    exit 0
fi

source_dir="$work/source"
debian_source_setup "$work"
debian_source_unpack libopenmpt "$version" "$source_dir"

# Emscripten's JavaScript tools need acorn from Debian's node modules when
# another Node.js comes first on the PATH.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
echo "build-libopenmpt: building for WebAssembly (several minutes)" >&2
cd "$source_dir"
# Bit-exact floating point, as in the rest of the program.
emconfigure ./configure --host=wasm32-unknown-none --prefix="$prefix" \
    --disable-shared --enable-static \
    --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
    --without-portaudio --without-portaudiocpp --without-sndfile --without-flac --without-zlib \
    --without-pulseaudio --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
    CFLAGS="-O2 -ffp-contract=off" CXXFLAGS="-O2 -ffp-contract=off" >"$work/configure.log" 2>&1 ||
    { tail -40 "$work/configure.log" >&2; exit 1; }
emmake make -j"$(nproc)" >"$work/make.log" 2>&1 || { tail -40 "$work/make.log" >&2; exit 1; }
rm -rf "$prefix"
emmake make install >>"$work/make.log" 2>&1 || { tail -40 "$work/make.log" >&2; exit 1; }
echo "$version" >"$stamp"
echo "build-libopenmpt: $prefix/lib/libopenmpt.a" >&2
