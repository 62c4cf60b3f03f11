#pragma once
// The camera that follows the fish sideways, and the fixed light frame.
#include "scene/math3d.h"
#include "scene/fish.h"
#include "scene/scene_state.h"

inline constexpr int32_t units_per_background_pixel = 196608;  // 3 units

// camera_position (z fixed at 470 units) and the view matrices live in
// scene_state.
extern const EulerAngles camera_angles;
extern const EulerAngles light_angles;
extern const Vec3i light_position;

// Last step of fish_update: camera x and y follow the fish within clamps.
void camera_follow();

// Composes the per-vertex view and normal matrices of this frame.
void view_update();

// Top-left pixel of the 320x200 part of background_image behind the fish:
// row 140 - cy, column 160 + cx, with cx and cy the camera position in
// background pixels (3 units each, truncated).
const uint8_t* background_window();
