#include "raster/present.h"

#include <cstring>

#include "raster/present_warp.h"

void present_warped(const int32_t* columns, const int32_t* rows) {
    // Each screen pixel comes from its row's source row and its column's
    // source column of the draw buffer.
    warp_copy(best_warp_path(), raster.frame_buffers[0], columns, rows, raster.visible_frame_buffer);
}

void fill_draw_buffer(const uint8_t* window) {
    uint8_t* const draw = raster.frame_buffers[0];
    const size_t width = static_cast<size_t>(raster.screen_width);
    const int height = raster.screen_height;
    if (window == nullptr) {
        std::memset(draw, 0, width * height);
        return;
    }
    for (int y = 0; y < height; ++y) std::memcpy(draw + y * width, window + y * 2 * width, width);
}

void present_frame(const uint8_t* window, const int32_t* columns, const int32_t* rows) {
    present_warped(columns, rows);
    // The refilled buffer lies under the drawing three presents from now.
    fill_draw_buffer(window);

    uint8_t* const shown = raster.frame_buffers[0];
    raster.frame_buffers[0] = raster.frame_buffers[1];
    raster.frame_buffers[1] = raster.frame_buffers[2];
    raster.frame_buffers[2] = shown;
}
