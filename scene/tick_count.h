#pragma once
// Ticks of 1/64 s.  The clock tick adds 1 from its own thread; the scene
// reads it afresh at each step that needs it.
#include <atomic>
#include <cstdint>

inline constexpr int ticks_per_second = 64;

extern std::atomic<int32_t> tick_count;
