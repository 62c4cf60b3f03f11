#pragma once
// Lookup tables built once at start-up: per pixel the filler reads a light
// level from a light map and turns (light, colour underneath) into a colour.
#include <cstdint>

#include "assets/asset_state.h"

// The two maps in assets.light_maps, at fixed places for the whole run.
inline uint8_t* const spot_light_map = assets.light_maps;
inline uint8_t* const ring_light_map = assets.light_maps + 256 * 256;

void build_shade_table();       // assets.shade_table, from assets.demo_palette
void build_light_maps();        // assets.light_maps
void build_light_flip_table();  // assets.light_flip_table
