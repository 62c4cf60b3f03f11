#pragma once
// Title glyphs from the font sheet blended onto a 320-wide picture.
#include <cstddef>
#include <cstdint>

inline constexpr int glyph_width = 16;
inline constexpr int glyph_height = 24;

// Offset of the glyph of character `code` (32..131) from the first pixel of
// the font sheet; glyph rows are 320 bytes apart.
size_t glyph_offset(int code);

// 16x24 pixels: each glyph pixel s != 0 turns the pixel d under it into
// blend_row[s * 256 + d]; source and destination rows 320 bytes apart.
void blit_glyph(const uint8_t* glyph, uint8_t* destination, const uint8_t* blend_row);
