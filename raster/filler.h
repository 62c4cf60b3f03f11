#pragma once
// Blends light-mapped triangles into the draw buffer:
// pixel c becomes shade[light * 256 + c].
#include <cstdint>

#include "raster/fill_polygon.h"
#include "raster/raster_context.h"

// Offset in light-map bytes from the texel under a span's first pixel to the
// texel under its pixel p.  Rewritten for entries 0..w-1 by each triangle
// (w = width of its middle row); later entries keep what earlier triangles
// wrote, as the spans of a triangle may reach one of them.
inline int32_t (&texel_offsets)[max_span_length] = raster_state.texel_offsets;

// Clips to the window and draws the fan.  Only reads `polygon`.
// polygon.map must point into light_maps: reads that fall outside its
// 131072 bytes give light level 0.
void fill_shaded_polygon(const FillPolygon& polygon, const uint8_t* shade);

// Draws one triangle already inside the window (screen_x 0..screen_width,
// screen_y 0..screen_height); corners counterclockwise on the screen, else nothing.
// Uses screen_x, screen_y, u and v of the corners.
void fill_shaded_triangle(const FillPolygon& triangle, const uint8_t* shade);
