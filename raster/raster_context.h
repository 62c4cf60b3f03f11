#pragma once
// The rasteriser's shared state: clip window, projection, three frame buffers.
#include <cstddef>
#include <cstdint>

inline constexpr int screen_width = 320;
inline constexpr int screen_height = 200;
inline constexpr size_t screen_size = 64000;

struct RasterContext {
    int32_t clip_x_max;    // 320: after clipping every x lies in 0..clip_x_max
    int32_t clip_y_max;    // 200
    int32_t centre_x;      // 160
    int32_t centre_y;      // 100
    int32_t focal_length;  // 160
    uint8_t* frame_buffers[3];  // [0] is the draw buffer
};

extern RasterContext raster_context;

// Zero-fills the three buffers (and the visible frame), puts them in their
// start order and clears the filler's texel offsets.  The clip window and
// projection are written by scene_render before any polygon is drawn.
void raster_init();
