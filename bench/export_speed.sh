#!/usr/bin/env bash
# How fast taluvern-capture writes each kind of output, against real time.
#   bench/export_speed.sh BUILD_DIR [FRAMES [DETAIL]]   (a Release build;
#   default 1400 frames, 20 s of demo; "song" for the whole song; DETAIL 1 to
#   8, default 1, with the videos and PNG frames at the size it chooses:
#   1280x960 at 4)
# Prints the machine's load first (on a busy machine wall time counts the
# other processes too), then wall and CPU seconds (the capture and its ffmpeg
# together), frames a second and the multiple of real time (70 frames a
# second), then the size of each file and the H.264 video's SSIM and PSNR
# against the lossless one.
# Goals for the whole song: lossless video at least 3x real time, .mp4 at
# least 1x, --archive at least 10x, PNG frames at least 100 a second.
set -euo pipefail
capture="$(cd "$1" && pwd)/capture/taluvern-capture"
frames="${2:-1400}"
detail="${3:-1}"
common=(--frames "$frames")
[ "$frames" = song ] && common=()
common+=(--detail "$detail")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "detail $detail, load average $(cut -d' ' -f1-3 /proc/loadavg)"

run() {  # name, then the capture's output options
    local name="$1"
    shift
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$capture" "${common[@]}" "$@" 2>"$work/log" >/dev/null
    local written
    written=$(sed -nE 's/.*: ([0-9]+) frames at.*/\1/p' "$work/log" | tail -n1)
    read -r wall user system <"$work/time"
    awk -v n="$name" -v f="$written" -v w="$wall" -v u="$user" -v s="$system" 'BEGIN {
        printf "%-22s %6d frames %8.2f s wall %8.2f s cpu %8.1f frames/s %6.2fx real time\n",
               n, f, w, u + s, f / w, f / w / 70 }'
}

run "raw frames" --raw raw
run "lossless video (.mkv)" --video lossless.mkv
run "H.264 video (.mp4)" --video playable.mp4
run "archival video" --archive archive.mkv
run "PNG frames" --png png
echo
du -sb raw lossless.mkv playable.mp4 archive.mkv png | awk '{ printf "%-14s %12d bytes\n", $2, $1 }'
ffmpeg -nostdin -hide_banner -i playable.mp4 -i lossless.mkv -lavfi \
    "[0:v]scale=in_color_matrix=bt709:in_range=tv,format=gbrp[a];[1:v]format=gbrp[b];[a]split[a1][a2];[b]split[b1][b2];[a1][b1]ssim;[a2][b2]psnr" \
    -f null - 2>&1 | grep -E "Parsed_(ssim|psnr).*(SSIM|PSNR) " | sed -E 's/.*\] /H.264 against lossless: /'
