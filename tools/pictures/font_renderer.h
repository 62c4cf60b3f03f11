#pragma once
// The 320x120 font sheet: 100 cells of 16x24 pixels, 20 to a row; cell
// c - 32 holds the glyph of character code c.  0 is transparent; ink lies
// in 114..126, nearly even so that a letter fades as a whole (the title turns a
// pixel p into 127 - p, so 127 would vanish).
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int sheet_width = 320;
inline constexpr int sheet_height = 120;
inline constexpr int glyph_width = 16;
inline constexpr int glyph_height = 24;
inline constexpr int glyphs_per_row = 20;
inline constexpr int glyph_count = 100;

// Renders codes 33..126 from the TrueType/OpenType file at `font_path`
// through FreeType into `sheet` (resized to 320x120), or at `detail` (1..8)
// times every size: the face rendered K times larger into cells of 16K x 24K
// with the same levels and placement.  On failure returns false and sets
// `error`.
bool render_font_sheet(const std::string& font_path, std::vector<uint8_t>& sheet, std::string& error, int detail = 1);
