#include "raster/present.h"

#include <cstring>

#include "raster/present_warp.h"

void present_frame(const uint8_t* window, const int32_t* columns, const int32_t* rows) {
    uint8_t* const draw = raster.frame_buffers[0];

    // Warped copy: each screen pixel comes from its row's source row and its
    // column's source column of the draw buffer.
    warp_copy(best_warp_path(), draw, columns, rows, raster.visible_frame_buffer);

    // Refill from the background window; it lies under the drawing three
    // presents from now.
    const size_t width = static_cast<size_t>(raster.screen_width);
    const int height = raster.screen_height;
    for (int y = 0; y < height; ++y) std::memcpy(draw + y * width, window + y * 2 * width, width);

    uint8_t* const shown = raster.frame_buffers[0];
    raster.frame_buffers[0] = raster.frame_buffers[1];
    raster.frame_buffers[1] = raster.frame_buffers[2];
    raster.frame_buffers[2] = shown;
}
