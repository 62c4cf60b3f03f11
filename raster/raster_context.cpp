#include "raster/raster_context.h"

#include <cstring>

namespace {
uint8_t frame_buffer_storage[3][screen_size];
}

RasterContext raster_context;

void raster_init()
{
    std::memset(frame_buffer_storage, 0, sizeof frame_buffer_storage);
    raster_context = RasterContext{};
    for (int i = 0; i < 3; ++i)
        raster_context.frame_buffers[i] = frame_buffer_storage[i];
}
