#include "raster/raster_context.h"

#include <cstring>

#include "raster/filler.h"
#include "raster/present.h"

namespace {
uint8_t frame_buffer_storage[3][screen_size];
}

RasterContext raster_context;

void raster_init()
{
    std::memset(frame_buffer_storage, 0, sizeof frame_buffer_storage);
    std::memset(visible_frame_buffer, 0, sizeof visible_frame_buffer);
    raster_context = RasterContext{};
    for (int i = 0; i < 3; ++i)
        raster_context.frame_buffers[i] = frame_buffer_storage[i];
    // The plain span loop needs no dispatch table; only the offsets that
    // survive between triangles start again from zero.
    filler_reset();
}
