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

# Our own apt configuration: deb-src twins of the machine's deb entries.
apt_dir="$work/apt"
rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/sources.list"
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >>"$apt_dir/sources.list"
done
for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] || continue
    # One stanza per block; only the type changes.
    sed 's/^Types:.*/Types: deb-src/' "$sources" >"$apt_dir/sources.list.d/$(basename "$sources")"
done
apt_options=(
    -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
    -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
    -o "Dir::State::lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
)
# apt hands downloads to its own user, which may not reach a private folder.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o "APT::Sandbox::User=root")

echo "build-libopenmpt: fetching the source of libopenmpt $version" >&2
apt-get -q "${apt_options[@]}" update >&2
download="$work/download"
rm -rf "$download"
mkdir -p "$download"
(cd "$download" && apt-get -q "${apt_options[@]}" source --download-only "libopenmpt=$version" >&2)

source_dir="$work/source"
rm -rf "$source_dir"
# Debian's patches, if the package has any, are applied as for the native library.
dpkg-source --no-check -x "$download"/libopenmpt_*.dsc "$source_dir" >&2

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
