#pragma once
// PNG previews of indexed pictures (libpng).
#include <cstdint>
#include <string>
#include <vector>

// Writes `pixels` (width x height palette indices, row by row) as an 8-bit
// RGB PNG through `palette` (768 bytes of 8-bit values), each pixel drawn
// as a block of scale_x x scale_y.  Returns false if the file cannot be
// written.
bool write_indexed_png(const std::string& path, const uint8_t* pixels, int width, int height,
                       const uint8_t* palette, int scale_x, int scale_y);

// Writes width x height RGB triples as a PNG.
bool write_rgb_png(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height);
