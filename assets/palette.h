#pragma once
// The demo's one palette and the remap of the background onto it.
#include <cstddef>
#include <cstdint>

#include "assets/asset_state.h"

// 6-bit DAC value to 8 bits, so that 63 is full white: what a display shows.
inline uint8_t widen_dac_value(uint8_t value) { return static_cast<uint8_t>((value << 2) | (value >> 4)); }

// assets.demo_palette = the background picture's palette shifted right by 2.
void build_demo_palette();

// Replaces each of `count` pixels (indices into `source_palette`) by the
// nearest entry of `target_palette`; on equal distance the highest index wins.
void remap_to_palette(const uint8_t* target_palette, const uint8_t* source_palette, uint8_t* pixels, size_t count);

// Converts the background's own palette to 6 bits in place and remaps the
// first 64000 of its pixels onto assets.demo_palette.
void remap_background();
