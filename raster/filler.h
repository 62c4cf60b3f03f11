#pragma once
// Blends light-mapped triangles into the draw buffer:
// pixel c becomes shade[light * 256 + c].
#include <cstdint>

#include "raster/fill_polygon.h"
#include "raster/raster_state.h"

// Clips to the window and draws the fan.  Only reads `polygon`.
// polygon.map must point into assets.light_maps: reads that fall outside its
// 131072 bytes give light level 0.
void fill_shaded_polygon(const FillPolygon& polygon, const uint8_t* shade);

// Draws one triangle already inside the window (screen_x 0..raster.screen_width,
// screen_y 0..raster.screen_height); corners counterclockwise on the screen, else nothing.
// Uses screen_x, screen_y, u and v of the corners; rewrites the start of
// raster.scratch.texel_offsets.
void fill_shaded_triangle(const FillPolygon& triangle, const uint8_t* shade);
