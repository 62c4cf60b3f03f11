#pragma once
// Blends light-mapped triangles into the draw buffer:
// pixel c becomes shade[light * 256 + c].
#include <cstdint>

#include "raster/fill_polygon.h"

// Clips to the window and draws the fan.  Only reads `polygon`.
void fill_shaded_polygon(const FillPolygon& polygon, const uint8_t* shade);

// Draws one triangle already inside the window; corners counterclockwise.
void fill_shaded_triangle(const FillPolygon& triangle, const uint8_t* shade);
