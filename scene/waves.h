#pragma once
// The background ripple: per screen column and row, where to read from.
#include <cstdint>

extern int32_t wave_columns[320];  // source column, 0..319
extern int32_t wave_rows[200];     // source row * 320, 0..63680

// Reads tick_count and camera_position; rewrites both tables.
void wave_tables_update();

// One entry straight from its formula, with t = (tick_count * 2) / 3 and the
// camera quotients cx = x / 196608, cy = -(y / 196608).
int32_t wave_column_entry(int32_t i, int32_t cx, int32_t t);
int32_t wave_row_entry(int32_t j, int32_t cy, int32_t t);

// Zeroes both tables, as before the first update.
void wave_tables_reset();
