#pragma once
// Cuts a projected triangle to the clip window and hands on its fan.
#include <cstdint>

#include "raster/fill_polygon.h"

// Calls fill_shaded_triangle for each fan triangle, in fan order.
void clip_to_window(const FillPolygon& polygon, const uint8_t* shade);
