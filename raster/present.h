#pragma once
// Shows the draw buffer through the ripple, refills it, rotates the buffers.
#include <cstdint>

#include "raster/raster_context.h"

// What the display shows: 320x200 palette indices, top row first.
inline uint8_t (&visible_frame_buffer)[screen_size] = raster_state.visible_frame_buffer;

// window: top-left pixel of a 320x200 block of the background (rows 640
// bytes apart).  columns: 320 source columns; rows: 200 source-row offsets.
void present_frame(const uint8_t* window, const int32_t* columns, const int32_t* rows);
