#pragma once
// The 640x480 underwater background, painted with palette entries 0..127
// (the cyan ramp) only, at `detail` (1..8) times that size: the same scene
// sampled at the finer step (edges, grain and dither at the painted pixel),
// never an enlargement.  Detail 1 is the program's 1x picture.
#include <cstdint>
#include <vector>

inline constexpr int painting_width = 640;
inline constexpr int painting_height = 480;

// Brightness 0..1 per painted pixel (0 = entry 0, 1 = entry 127), row by row.
std::vector<double> paint_underwater_light(int detail = 1);

// Error-diffusion dither of a brightness picture onto entries 0..127.
std::vector<uint8_t> dither_to_cyan_ramp(const std::vector<double>& light, int width, int height);

// Both steps: the finished background's pixel indices.
std::vector<uint8_t> paint_background(int detail = 1);
