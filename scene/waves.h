#pragma once
// The background ripple: per screen column and row, where to read from.
#include <cstdint>

#include "scene/scene_state.h"  // scene.wave_columns (source column), scene.wave_rows (source row * screen width)

// Reads tick_count, scene.camera_position and raster.detail K; rewrites the
// first 320K entries of scene.wave_columns and the first 200K of scene.wave_rows.  The
// waves on screen are the same at every K: wavelength, amplitude and speed
// are in original pixels, K finer pixels each.
void wave_tables_update();
// The same with the ripple's clock t given (a real number of its steps, the
// original's t being whole): the waves move on continuously with it.
void wave_tables_update_at(double t);

// One entry straight from its formula at detail k, with t = (tick_count * 2)
// / 3 and the camera in pixels of detail k: cx = camera_pixel_x(), cy =
// -camera_pixel_y() (at k = 1 the quotients x / 196608 and -(y / 196608)).
int32_t wave_column_entry(int32_t i, int32_t cx, int32_t t, int32_t k = 1);
int32_t wave_row_entry(int32_t j, int32_t cy, int32_t t, int32_t k = 1);
