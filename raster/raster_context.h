#pragma once
// The rasteriser's shared state: screen size, clip window, projection, three
// frame buffers.  The screen is 320K x 200K pixels at a detail factor K
// (1..8, chosen by raster_init); K = 1 is the original 320x200.
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int original_screen_width = 320;
inline constexpr int original_screen_height = 200;
inline constexpr size_t original_screen_size = 64000;
inline constexpr int max_raster_detail = 8;
inline constexpr int max_screen_width = original_screen_width * max_raster_detail;    // 2560
inline constexpr int max_screen_height = original_screen_height * max_raster_detail;  // 1600

struct RasterContext {
    int32_t clip_x_max;    // 320K: after clipping every x lies in 0..clip_x_max
    int32_t clip_y_max;    // 200K
    int32_t centre_x;      // 160K
    int32_t centre_y;      // 100K
    int32_t focal_length;  // 160K
    uint8_t* frame_buffers[3];  // [0] is the draw buffer
};

// Offset in light-map bytes from the texel under a span's first pixel to the
// texel under its pixel p (see raster/filler.h); one more than the widest row.
inline constexpr int max_span_length = max_screen_width + 1;

// Everything of the rasteriser that changes while the demo runs.
struct RasterState {
    int32_t detail = 1;  // K
    int32_t screen_width = original_screen_width;
    int32_t screen_height = original_screen_height;
    size_t screen_size = original_screen_size;
    RasterContext context;
    std::vector<uint8_t> frame_buffer_storage[3];  // what context.frame_buffers rotate over
    std::vector<uint8_t> visible_storage;
    uint8_t* visible_frame_buffer;                 // what the display shows: visible_storage
    int32_t texel_offsets[max_span_length];        // the filler's, kept between triangles
};

extern RasterState raster_state;
inline RasterContext& raster_context = raster_state.context;

// The screen of the current detail; read-only views of raster_state.
inline const int32_t& screen_width = raster_state.screen_width;
inline const int32_t& screen_height = raster_state.screen_height;
inline const size_t& screen_size = raster_state.screen_size;
inline const int32_t& raster_detail = raster_state.detail;

// Puts raster_state back to its start values in one step, at detail K
// (clamped to 1..8): the screen 320K x 200K, every buffer and offset zero,
// the buffers in their start order, clip window and projection zero
// (scene_render writes them before any polygon is drawn).  Before the first
// call the record is that of raster_init(1).
void raster_init(int detail = 1);

// raster_state as it is, at detail K (clamped to 1..8): the screen 320K x
// 200K, the three frame buffers (in their present order) and the visible
// picture carried over with each pixel taken from the one under its centre,
// the clip window and the projection scaled to the new screen, the filler's
// offsets kept.  Moved into raster_state it draws on from the next frame
// with no jump in the three-buffer order.  Throws std::bad_alloc when the
// memory runs out; raster_state is only read.
RasterState raster_state_at_detail(int detail);
