#pragma once
// Cuts a projected triangle to raster's clip window and hands
// on its fan.  New corners are placed linearly on the screen; their u and v
// follow the point where the edge crosses the border's plane in view space.
#include <cstdint>

#include "raster/fill_triangle.h"

// Corners of the clipped polygon: every endpoint of the two edge lists.
inline constexpr int max_clip_corners = 12;

// Writes the clipped polygon's corners in the input's winding order; returns
// their count, or 0 when fewer than three distinct corners remain.
int clip_corners(const FillTriangle& triangle, FillVertex* corners);

// Calls fill_shaded_triangle for each fan triangle (c0, ci, ci+1), in order.
void clip_to_window(const FillTriangle& triangle, const uint8_t* shade);
