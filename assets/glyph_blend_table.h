#pragma once
// The title's blend table: how a glyph pixel at a fade level changes the
// pixel under it.
#include <cstddef>
#include <cstdint>

#include "assets/asset_state.h"

// 512 rows of 256: [level + glyph pixel][pixel underneath] -> new pixel.
// Rows 0..127 keep the pixel, 128..255 brighten it within the first ramp,
// 256..511 turn it into a colour of the second ramp.
inline uint8_t (&glyph_blend_table)[glyph_blend_table_size] = asset_state.glyph_blend_table;
void build_glyph_blend_table();
