#!/usr/bin/env bash
# make_icon.sh OUT.ico PNG...: a Windows icon file holding the PNG pictures as
# they are (Windows reads PNG in icons since Vista), one entry each.
set -euo pipefail
out="$1"
shift
byte() { printf "\\x$(printf %02x "$1")"; }
le16() { byte $(($1 & 255)); byte $((($1 >> 8) & 255)); }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
# A PNG's width and height: big-endian at bytes 16 and 20 of its header.
be32_at() { od -An -tu1 -j"$2" -N4 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'; }
{
    le16 0; le16 1; le16 $#  # reserved, an icon, how many
    offset=$((6 + 16 * $#))
    for png in "$@"; do
        width=$(be32_at "$png" 16)
        height=$(be32_at "$png" 20)
        size=$(stat -c %s "$png")
        # 256 is written as 0; no palette; one plane of 32 bits.
        byte $((width & 255)); byte $((height & 255)); byte 0; byte 0
        le16 1; le16 32; le32 "$size"; le32 "$offset"
        offset=$((offset + size))
    done
    cat "$@"
} >"$out.tmp"
mv "$out.tmp" "$out"
