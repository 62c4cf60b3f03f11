#pragma once
// The camera that follows the fish sideways, and the fixed light frame.
#include "scene/fish.h"
#include "scene/math3d.h"
#include "scene/scene_state.h"

inline constexpr int32_t units_per_background_pixel = 196608;  // 3 units

// scene.camera_position (z fixed at 470 units) and the view matrices live
// in the scene's record.
extern const EulerAngles camera_angles;
extern const EulerAngles light_angles;
extern const Vec3i light_position;

// Last step of fish_update: camera x and y follow the fish within clamps.
void camera_follow();

// Composes the per-vertex view and normal matrices of this frame.
void view_update();

// The camera position in pixels of the background at the raster's detail K
// (3/K units each, truncated), kept inside the picture's scroll range
// (+-160K, +-140K); at K = 1 the quotient by 3 units.
int32_t camera_pixel_x();
int32_t camera_pixel_y();

// Top-left pixel of the screen-sized part of assets.background_image (at detail K,
// 640K x 480K) behind the fish: row 140K - cy, column 160K + cx, with cx and
// cy from camera_pixel_x and camera_pixel_y.
const uint8_t* background_window();
// The same for a camera at `camera` (its x and y).
const uint8_t* background_window_at(const Vec3i& camera);
