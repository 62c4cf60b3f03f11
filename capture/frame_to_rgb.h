#pragma once
// A 320x200 indexed frame as 24-bit RGB at 4:3, the shape it had on the
// original monitors (each pixel 1.2 times as tall as wide).
//
// With size factor K the picture is 320K x 240K: each pixel is K columns wide
// (repeated exactly) and 6K/5 rows tall.  Every output row takes the source
// rows it overlaps, weighted by how much of the row each covers (in fifths of
// an output row), so every source row gets the same total height and no row
// looks thicker than its neighbour; inside a source row the picture stays
// sharp and only the rows on a boundary are a mix of two.  With K a multiple
// of 5 every pixel is a whole K x 6K/5 block and nothing is mixed.
#include <cstddef>
#include <cstdint>

#include "assets/palette.h"  // widen_dac_value

inline constexpr int frame_width = 320;
inline constexpr int frame_height = 200;

inline int rgb_frame_width(int scale) { return frame_width * scale; }
inline int rgb_frame_height(int scale) { return frame_height * 6 * scale / 5; }
inline size_t rgb_frame_size(int scale) {
    return static_cast<size_t>(rgb_frame_width(scale)) * static_cast<size_t>(rgb_frame_height(scale)) * 3;
}

// How a pixel is laid out in memory: rgb24 for PNG; bgr0 (blue, green, red,
// zero) is what ffmpeg's FFV1 encoder takes without a conversion of its own.
enum class PixelLayout { rgb24, bgr0 };

inline int bytes_per_pixel(PixelLayout layout) { return layout == PixelLayout::bgr0 ? 4 : 3; }
inline size_t frame_size(int width, int height, PixelLayout layout) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytes_per_pixel(layout));
}

// A screen drawn at detail D (1..8) is 320D x 200D pixels and gives the same
// 320K x 240K picture: each output pixel is the area-weighted mean of the
// screen pixels it covers (weights in whole units, rounded to nearest).  At
// D = 1 this is the mix described above, byte for byte.

// pixels: 64000 D^2 palette indices, top row first.  palette: 256 x (red,
// green, blue) of 6-bit values.  rgb: rgb_frame_size(scale) bytes, top row first.
void frame_to_rgb(const uint8_t* pixels, const uint8_t* palette, int scale, uint8_t* rgb, int detail = 1);

// The same picture in either layout: frame_size(rgb_frame_width(scale),
// rgb_frame_height(scale), layout) bytes.
void frame_to_pixels(const uint8_t* pixels, const uint8_t* palette, int scale, PixelLayout layout, uint8_t* out,
                     int detail = 1);

// The same bytes computed pixel by pixel, each output pixel's sum on its own:
// the reference the fast converter is checked against.
void frame_to_pixels_plain(const uint8_t* pixels, const uint8_t* palette, int scale, PixelLayout layout, uint8_t* out,
                           int detail = 1);

// The screen itself (320D x 200D at detail D), each pixel its palette
// colour, nothing mixed: frame_size(320D, 200D, layout) bytes.
void screen_to_pixels(const uint8_t* pixels, const uint8_t* palette, PixelLayout layout, uint8_t* out, int detail = 1);
