#pragma once
// The 640x480 underwater background, painted with palette entries 0..127
// (the cyan ramp) only, at `detail` (1..8) times that size: the same scene
// sampled at the finer step (edges, grain and dither at the painted pixel),
// never an enlargement.  Detail 1 is the program's 1x picture.
#include <cstdint>
#include <vector>

// The wide painting is the same scene carried on past both sides for wider
// screens: painting_side_width more 1x columns at each side, its middle
// 640K x 480K byte for byte the 640K x 480K painting.
inline constexpr int painting_width = 640;
inline constexpr int painting_height = 480;
// The widest screen (21:9: 120 columns more at each side of 320, squeezed by
// 15/16 and shifted by up to 20 by the ripple) reads 112.5 1x columns past
// each side of the 640 at the camera's limits (113 whole columns on the left
// if its source column is floored); rounded up to a multiple of 8, which
// leaves room for a column more of ripple or rounding.
inline constexpr int painting_side_width = 120;
inline constexpr int wide_painting_width = painting_width + 2 * painting_side_width;

// Brightness 0..1 per painted pixel (0 = entry 0, 1 = entry 127), row by row.
std::vector<double> paint_underwater_light(int detail = 1);
std::vector<double> paint_wide_underwater_light(int detail = 1);

// Error-diffusion dither of a brightness picture onto entries 0..127.  With
// `side` painted columns at each side, the middle is dithered exactly as a
// picture of its own and no error flows from the sides into it.
std::vector<uint8_t> dither_to_cyan_ramp(const std::vector<double>& light, int width, int height, int side = 0);

// Both steps: the finished background's pixel indices.
std::vector<uint8_t> paint_background(int detail = 1);
std::vector<uint8_t> paint_wide_background(int detail = 1);
