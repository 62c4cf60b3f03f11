#pragma once
// The virtual clock of the off-line capture and the web page's deterministic
// mode: every run the same, however fast the machine.  Present n (n = 0, 1, 2, ... over title and
// animation frames together) covers the time from n/F to (n+1)/F seconds; a
// count that runs at a fixed rate grows, over that frame, by the whole units
// that fall due in it, so that after n presents the total is exactly
// floor(n x rate / F) and nothing drifts however long the run.
#include <cstdint>

#include "scene/motion.h"

// Music sample frames per second (one stereo pair of int16 each).
inline constexpr int capture_sample_rate = 44100;

// floor(presents x rate / frame_rate); presents >= 0, rate and frame_rate > 0.
int64_t units_before_present(int64_t presents, int64_t rate, int frame_rate);

// What present n adds: units_before_present(n + 1) - units_before_present(n).
int64_t units_of_present(int64_t present, int64_t rate, int frame_rate);

// Ticks of 1/64 s that tick_count gains right after present n.
int32_t ticks_after_present(int64_t present, int frame_rate);

// Stereo sample frames of music that belong to present n.
int64_t samples_of_present(int64_t present, int frame_rate);

// The moment of present n, 64 n / F ticks, exactly: the whole ticks and the
// rest over F (smooth motion).
Moment moment_of_present(int64_t present, int frame_rate);
