#include "raster/raster_context.h"

RasterState raster_state;

void raster_init()
{
    raster_state = RasterState{};
    for (int i = 0; i < 3; ++i)
        raster_context.frame_buffers[i] = raster_state.frame_buffer_storage[i];
}
