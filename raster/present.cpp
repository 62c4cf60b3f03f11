#include "raster/present.h"

#include <cstring>

void present_frame(const uint8_t* window, const int32_t* columns, const int32_t* rows)
{
    uint8_t* const draw = raster_context.frame_buffers[0];

    // Warped copy: each screen pixel comes from its row's source row and its
    // column's source column of the draw buffer.
    uint8_t* out = visible_frame_buffer;
    for (int y = 0; y < screen_height; ++y, out += screen_width) {
        if (y > 0 && rows[y] == rows[y - 1]) {
            // The rows squeeze 200 onto fewer source rows: a repeated source
            // row gives the same screen row again.
            std::memcpy(out, out - screen_width, screen_width);
            continue;
        }
        const uint8_t* src = draw + rows[y];
        for (int x = 0; x < screen_width; ++x)
            out[x] = src[columns[x]];
    }

    // Refill from the background window; it lies under the drawing three
    // presents from now.
    for (int y = 0; y < screen_height; ++y)
        std::memcpy(draw + y * screen_width, window + y * 2 * screen_width, screen_width);

    uint8_t* const shown = raster_context.frame_buffers[0];
    raster_context.frame_buffers[0] = raster_context.frame_buffers[1];
    raster_context.frame_buffers[1] = raster_context.frame_buffers[2];
    raster_context.frame_buffers[2] = shown;
}
