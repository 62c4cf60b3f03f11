#pragma once
// Shows the draw buffer through the ripple, refills it, rotates the buffers.
#include <cstdint>

#include "raster/raster_state.h"

// Warps the draw buffer into raster.visible_frame_buffer.
// window: top-left pixel of a screen-sized block of the background (rows
// 2 * screen_width bytes apart).  columns: screen_width source columns; rows:
// screen_height source-row offsets.
// present_warped, then fill_draw_buffer(window), then the buffers rotate:
// the old draw buffer becomes the last, the next becomes the draw buffer.
void present_frame(const uint8_t* window, const int32_t* columns, const int32_t* rows);

// The draw buffer through the ripple into raster.visible_frame_buffer.
void present_warped(const int32_t* columns, const int32_t* rows);

// The draw buffer becomes the screen-sized block at `window` (rows 2 *
// screen_width bytes apart), or black (index 0) when window is null.
void fill_draw_buffer(const uint8_t* window);
