#pragma once
// The background ripple: per screen column and row, where to read from.
#include <cstdint>

#include "scene/scene_state.h"  // wave_columns (source column, 0..319), wave_rows (source row * 320)

// Reads tick_count and camera_position; rewrites both tables.
void wave_tables_update();

// One entry straight from its formula, with t = (tick_count * 2) / 3 and the
// camera quotients cx = x / 196608, cy = -(y / 196608).
int32_t wave_column_entry(int32_t i, int32_t cx, int32_t t);
int32_t wave_row_entry(int32_t j, int32_t cy, int32_t t);
