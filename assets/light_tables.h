#pragma once
// Lookup tables built once at start-up: per pixel the filler reads a light
// level from a light map and turns (light, colour underneath) into a colour.
#include <cstdint>

#include "assets/asset_state.h"

// [light * 256 + colour] -> palette index of the red ramp (128..255).
inline uint8_t (&shade_table)[256 * 256] = asset_state.shade_table;

// The spot map directly followed by the ring map; 256x256 light levels each,
// [row * 256 + column], centre cell (128, 128).
inline uint8_t (&light_maps)[2 * 256 * 256] = asset_state.light_maps;
inline uint8_t* const spot_light_map = asset_state.light_maps;
inline uint8_t* const ring_light_map = asset_state.light_maps + 256 * 256;

// [row * 256 + column] -> cell index (row * 256 + column) at radius 128 - r.
inline uint16_t (&light_flip_table)[256 * 256] = asset_state.light_flip_table;

void build_shade_table();  // reads demo_palette
void build_light_maps();
void build_light_flip_table();
