#pragma once
// The opening title: nine lines rising and fading over the rippling background.
#include <cstddef>
#include <cstdint>

inline constexpr int title_line_length = 20;  // characters, 16 pixels each
inline constexpr int title_line_count = 9;
inline constexpr int glyph_width = 16;
inline constexpr int glyph_height = 24;
inline constexpr int title_phase_start = 1055;  // phase of a new line; falls 2 per tick

// The lines in display order, then an empty entry that ends the table.
extern const char* const title_lines[title_line_count + 1];

// 512 rows of 256: [level + glyph pixel][pixel underneath] -> new pixel.
// Rows 0..127 keep the pixel, 128..255 brighten it within the first ramp,
// 256..511 turn it into a colour of the second ramp.
inline constexpr size_t glyph_blend_table_size = 512 * 256;
extern uint8_t glyph_blend_table[glyph_blend_table_size];
void build_glyph_blend_table();

// Offset of the glyph of character `code` (32..131) from the first pixel of
// the font sheet; glyph rows are 320 bytes apart.
size_t glyph_offset(int code);

// 16x24 pixels: each glyph pixel s != 0 turns the pixel d under it into
// blend_row[s * 256 + d]; source and destination rows 320 bytes apart.
void blit_glyph(const uint8_t* glyph, uint8_t* destination, const uint8_t* blend_row);

// Per-frame values of the title at phase P (1055 down to 1).
int title_level(int phase);      // glyph_blend_table row: 1, rising to 384, falling to 1
int title_row(int phase);        // top row of the line: 175 down to 0
int title_phase(int32_t ticks);  // phase after `ticks` ticks since the start

// Runs the title; returns after its last line or at once when a key is
// waiting (without reading it).
void title_scroller();
