#pragma once
// The window's clock between two ticks, for smooth motion.
#include <chrono>
#include <cstdint>

#include "scene/motion.h"

// `tick` and the part of a tick (1/64 s) that `since_tick` is, kept in
// [0, 1): a tick that comes late does not carry the moment past it.
Moment moment_after_tick(int32_t tick, std::chrono::nanoseconds since_tick);

// Now: tick_count at its last tick and the time since that tick was due
// (steady clock), read together with the tick thread.
Moment clock_tick_moment();
