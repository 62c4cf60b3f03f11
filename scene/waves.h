#pragma once
// The background ripple: per screen column and row, where to read from.
#include <cstdint>

extern int32_t wave_columns[320];  // source column, 0..319
extern int32_t wave_rows[200];     // source row * 320, 0..63680

// Reads tick_count and camera_position; rewrites both tables.
void wave_tables_update();

// Zeroes both tables, as before the first update.
void wave_tables_reset();
