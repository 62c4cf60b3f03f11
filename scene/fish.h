#pragma once
// The fish's own behaviour: swimming, steering, banking and the body chain.
#include <cstdint>

#include "scene/math3d.h"

inline constexpr int heading_history_length = 28;
inline constexpr int segment_count = 7;

struct FishState {
    Vec3i position;  // the nose, 16.16
    Vec3i target;    // the point the fish steers to
    EulerAngles angles;  // pitch, heading with sway, roll
    int32_t yaw;         // steering heading without the sway
    int32_t last_target_tick;
    int32_t last_tick;
    int32_t frame_ticks;  // -1 before the first call
    int32_t heading_history[heading_history_length];  // entry 0 the newest
};

extern FishState fish;
extern Matrix4d body_matrix;
extern Matrix4d segment_matrices[segment_count];
extern Matrix4d segment_normal_matrices[segment_count];

// The fish's own random generator: 32-bit LCG, state 1 at start, never reseeded.
int32_t fish_random();

// The steering turn towards an angle `wanted` (2^32 per turn, as a double)
// from the current one: at most 33554432 (1/128 turn) per frame, growing with
// the fifth (heading) or third (pitch) power of the difference.  A difference
// below 1 or beyond 2^31-1 turns in the negative direction.
int32_t heading_turn(double wanted, int32_t yaw);
int32_t pitch_turn(double wanted, int32_t pitch);

// One animation step; reads tick_count, ends with the camera follow.
void fish_update();

// Puts the fish, its generator and its matrices back to their start values.
void fish_reset();
