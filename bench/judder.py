#!/usr/bin/env python3
"""How still and how evenly the picture moves from frame to frame.

    bench/judder.py BUILD_DIR [SECONDS [SKIP]]   (default 8 and 3)

For each frame rate (60, 144), detail (1, 4) and motion (original, smooth)
it captures SECONDS of `taluvern-capture --no-title --raw` and measures the
frames after the first SKIP seconds (the fish comes into view after about
2.5 s; 300 frames at 60 a second, 720 at 144).  It prints:

  still    the share of frames whose background equals the previous frame's:
           every pixel that the fish covers in neither frame (the fish is
           drawn in palette indices 128..255, the background in 0..127);
  changed  the mean share of background pixels that changed from the frame
           before, and its coefficient of variation (standard deviation over
           mean) across frames: how evenly the background moves on;
  fish     the mean step of the fish's centre (in original pixels) from the
           frame before, and its coefficient of variation: how evenly the
           fish moves.

A fish step counts only where at least 200 of its pixels are on screen in
both frames (its centre is that of its pixels on screen).  The capture's raw
frames take SECONDS x fps x 64000 x detail^2 bytes of temporary space.
"""
import os
import statistics
import subprocess
import sys
import tempfile

BACKGROUND = bytes(0xFF if v < 128 else 0 for v in range(256))
FISH = bytes(1 if v >= 128 else 0 for v in range(256))


def fish_centre(frame, width, height):
    marks = frame.translate(FISH)
    count = marks.count(1)
    if count < 200 * (width // 320) ** 2:
        return None
    sx = sum(x * marks[x::width].count(1) for x in range(width))
    sy = sum(y * marks[y * width:(y + 1) * width].count(1) for y in range(height))
    return sx / count, sy / count


def measure(capture, frame_rate, detail, motion, frames, skip):
    width, height = 320 * detail, 200 * detail
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([capture, "--no-title", "--raw", work, "--frames", str(frames), "--fps", str(frame_rate),
                        "--detail", str(detail), "--motion", motion], check=True, stderr=subprocess.DEVNULL)
        still = 0
        compared = 0
        changed = []
        steps = []
        previous = None
        previous_centre = None
        for n in range(skip, frames):
            with open(os.path.join(work, "screen_%05d.raw" % n), "rb") as f:
                frame = f.read()
            centre = fish_centre(frame, width, height)
            if previous is not None:
                both = int.from_bytes(frame.translate(BACKGROUND), "little") & int.from_bytes(
                    previous.translate(BACKGROUND), "little")
                difference = (int.from_bytes(frame, "little") ^ int.from_bytes(previous, "little")) & both
                background_pixels = both.to_bytes(len(frame), "little").count(0xFF)
                changed_pixels = len(frame) - difference.to_bytes(len(frame), "little").count(0)
                compared += 1
                still += changed_pixels == 0
                changed.append(changed_pixels / max(background_pixels, 1))
                if centre is not None and previous_centre is not None:
                    dx = (centre[0] - previous_centre[0]) / detail
                    dy = (centre[1] - previous_centre[1]) / detail
                    steps.append((dx * dx + dy * dy) ** 0.5)
            previous = frame
            previous_centre = centre
    return still / compared, changed, steps


def spread(values):
    mean = statistics.fmean(values) if values else 0.0
    cv = statistics.pstdev(values) / mean if values and mean > 0 else 0.0
    return mean, cv


def main():
    build = sys.argv[1]
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    skip_seconds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    capture = os.path.join(os.path.abspath(build), "capture", "taluvern-capture")
    print("--no-title, %d s of the demo, measured after its first %d s" % (seconds, skip_seconds))
    print("%4s %6s %-8s %7s %18s %22s" % ("fps", "detail", "motion", "still", "changed (mean, cv)",
                                           "fish step px (mean, cv)"))
    for frame_rate in (60, 144):
        for detail in (1, 4):
            for motion in ("original", "smooth"):
                still, changed, steps = measure(capture, frame_rate, detail, motion, seconds * frame_rate,
                                                skip_seconds * frame_rate)
                changed_mean, changed_cv = spread(changed)
                step_mean, step_cv = spread(steps)
                print("%4d %6d %-8s %6.1f%% %10.3f %6.2f %14.3f %6.2f" % (frame_rate, detail, motion, 100 * still,
                                                                        changed_mean, changed_cv, step_mean, step_cv))


if __name__ == "__main__":
    main()
