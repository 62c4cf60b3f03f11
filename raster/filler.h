#pragma once
// Blends light-mapped triangles into the draw buffer:
// pixel c becomes shade[light * 256 + c].
#include <cstdint>

#include "raster/fill_triangle.h"
#include "raster/raster_state.h"

// Clips the triangle to the window and draws the polygon that remains, as a
// fan.  Only reads `triangle`.  triangle.map must point into
// assets.light_maps: reads that fall outside its 131072 bytes give light
// level 0.
void fill_shaded_polygon(const FillTriangle& triangle, const uint8_t* shade);

// Draws one triangle already inside the window (screen_x 0..raster.screen_width,
// screen_y 0..raster.screen_height); corners counterclockwise on the screen, else nothing.
// Uses screen_x, screen_y, u and v of the corners; rewrites the start of
// raster.scratch.texel_offsets.
void fill_shaded_triangle(const FillTriangle& triangle, const uint8_t* shade);
