#pragma once
// The palette both pictures carry: 256 entries of 8-bit red, green, blue,
// every value a multiple of 4 (the program shifts them down to 6 bits).
//   0..127   black -> deep blue-green -> bright cyan -> white (the background)
//   128..255 black -> dark red -> glowing red -> pink -> white, the last
//            ten entries only (the lit fish)
#include <cstdint>

inline constexpr int palette_bytes = 768;

void make_picture_palette(uint8_t palette[palette_bytes]);
