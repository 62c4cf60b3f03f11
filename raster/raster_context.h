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

// Offset in light-map bytes from the texel under a span's first pixel to the
// texel under its pixel p (see raster/filler.h).
inline constexpr int max_span_length = 321;

// Everything of the rasteriser that changes while the demo runs.
struct RasterState {
    RasterContext context;
    uint8_t frame_buffer_storage[3][screen_size];  // what context.frame_buffers rotate over
    uint8_t visible_frame_buffer[screen_size];     // what the display shows
    int32_t texel_offsets[max_span_length];        // the filler's, kept between triangles
};

extern RasterState raster_state;
inline RasterContext& raster_context = raster_state.context;

// Puts raster_state back to its start values in one step: every buffer and
// offset zero, the buffers in their start order, clip window and projection
// zero (scene_render writes them before any polygon is drawn).
void raster_init();
