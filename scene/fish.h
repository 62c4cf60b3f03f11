#pragma once
// The fish's own behaviour: swimming, steering, banking and the body chain.
#include <cstdint>

#include "scene/math3d.h"
#include "scene/scene_state.h"  // scene.fish, scene.body_matrix, the segment matrices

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

// The same step with every read of the clock giving `tick`.
void fish_update_at(int32_t tick);

// The head's matrix and the body chain's (steps 8 and 9 of the step) from
// scene.fish as it stands: its position, angles and heading history.
void fish_pose();
