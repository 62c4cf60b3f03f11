#pragma once
// Shows the draw buffer through the ripple, refills it, rotates the buffers.
#include <cstdint>

#include "raster/raster_state.h"

// Warps the draw buffer into raster.visible_frame_buffer.
// window: top-left pixel of a screen-sized block of the background (rows
// 2 * screen_width bytes apart).  columns: screen_width source columns; rows:
// screen_height source-row offsets.
void present_frame(const uint8_t* window, const int32_t* columns, const int32_t* rows);
