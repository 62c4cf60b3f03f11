#pragma once
// Title glyphs from the font sheet blended onto the screen.  At detail K the
// sheet is 320K pixels wide, as wide as the screen, and a glyph is 16K x 24K.
#include <cstddef>
#include <cstdint>

inline constexpr int glyph_width = 16;
inline constexpr int glyph_height = 24;

// Offset of the glyph of character `code` (32..131) from the first pixel of
// the font sheet at detail `detail`; glyph rows are 320 * detail bytes apart.
size_t glyph_offset(int code, int detail = 1);

// 16K x 24K pixels at the raster's detail K: each glyph pixel s != 0 turns
// the pixel d under it into blend_row[s * 256 + d]; source and destination
// rows screen_width bytes apart.
void blit_glyph(const uint8_t* glyph, uint8_t* destination, const uint8_t* blend_row);
