# Sourced by the scripts that build a library from Debian's own source
# package (web/build-libopenmpt.sh, windows/build-deps.sh).
#
# debian_source_setup WORKDIR: an apt configuration of our own in WORKDIR/apt,
# with deb-src twins of the machine's deb entries, and its package lists.  The
# machine's apt sources and lists are never changed.
# debian_source_unpack PACKAGE VERSION DEST: fetches the source package
# PACKAGE=VERSION into WORKDIR/download and unpacks it, Debian's patches
# applied, into DEST.
debian_source_setup() {
    debian_source_work="$1"
    local apt_dir="$debian_source_work/apt"
    rm -rf "$apt_dir"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    : >"$apt_dir/sources.list"
    local list sources
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$list" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >>"$apt_dir/sources.list"
    done
    for sources in /etc/apt/sources.list.d/*.sources; do
        [ -f "$sources" ] || continue
        # One stanza per block; only the type changes.
        sed 's/^Types:.*/Types: deb-src/' "$sources" >"$apt_dir/sources.list.d/$(basename "$sources")"
    done
    debian_source_apt_options=(
        -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
        -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
        -o "Dir::State::lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache"
    )
    # apt hands downloads to its own user, which may not reach a private folder.
    [ "$(id -u)" -eq 0 ] && debian_source_apt_options+=(-o "APT::Sandbox::User=root")
    apt-get -q "${debian_source_apt_options[@]}" update >&2
}

debian_source_unpack() {
    local package="$1" version="$2" dest="$3"
    local download="$debian_source_work/download/$package"
    echo "fetching the source of $package $version" >&2
    rm -rf "$download" "$dest"
    mkdir -p "$download" "$(dirname "$dest")"
    (cd "$download" && apt-get -q "${debian_source_apt_options[@]}" source --download-only "$package=$version" >&2)
    dpkg-source --no-check -x "$download/${package}_"*.dsc "$dest" >&2
}
