/*
 * Splits fixed-rate counts (ticks, music sample frames) over presents, so running totals stay
 * exactly floor(n × rate / F) with no drift.
 */
#include "flow/frame_clock.h"

#include "scene/tick_count.h"

int64_t units_before_present(int64_t presents, int64_t rate, int frame_rate) {
    // Both factors are non-negative, so integer division is the floor.
    return presents * rate / frame_rate;
}

int64_t units_of_present(int64_t present, int64_t rate, int frame_rate) {
    // With rate 64 and F 70, present 0 adds floor(64/70) − 0 = 0 and present 1 adds floor(128/70)
    // − 0 = 1.
    return units_before_present(present + 1, rate, frame_rate) - units_before_present(present, rate, frame_rate);
}

int32_t ticks_after_present(int64_t present, int frame_rate) {
    return static_cast<int32_t>(units_of_present(present, ticks_per_second, frame_rate));
}

int64_t samples_of_present(int64_t present, int frame_rate) {
    return units_of_present(present, capture_sample_rate, frame_rate);
}

Moment moment_of_present(int64_t present, int frame_rate) {
    // For example, present 1 at F 70 gives 64 ticks: 0 whole ticks and a fraction of 64/70.
    const int64_t ticks = present * ticks_per_second;
    return {static_cast<int32_t>(ticks / frame_rate),
            static_cast<double>(ticks % frame_rate) / static_cast<double>(frame_rate)};
}
