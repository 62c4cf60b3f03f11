#pragma once
// The rasteriser's record: the screen at the current detail, the clip window,
// the projection, the three frame buffers and the picture on display.  The
// screen is 320K x 200K pixels at a detail factor K (1..8, chosen by
// raster_init); K = 1 is the original 320x200.
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int original_screen_width = 320;
inline constexpr int original_screen_height = 200;
inline constexpr size_t original_screen_size = 64000;
inline constexpr int max_raster_detail = 8;
inline constexpr int max_screen_width = original_screen_width * max_raster_detail;    // 2560
inline constexpr int max_screen_height = original_screen_height * max_raster_detail;  // 1600

// Offset in light-map bytes from the texel under a span's first pixel to the
// texel under its pixel p (see raster/filler.h); one more than the widest row.
inline constexpr int max_span_length = max_screen_width + 1;

// Where view space (16.16, z < 0 in front of the eye) lands on the screen:
// screen_x = centre_x - focal_length * x / z, screen_y = centre_y +
// focal_length * y / z.  The draw list projects with it and the clipper
// inverts it, so both read this one copy.
struct Projection {
    int32_t focal_length;  // 160K
    int32_t centre_x;      // 160K
    int32_t centre_y;      // 100K
};

// The filler's work space: entries 0..w-1 of texel_offsets are rewritten by
// each triangle (w = width of its middle row); later entries keep what
// earlier triangles wrote, as the spans of a triangle may reach one of them.
// Not a result of any frame, but reset and carried over with the record so
// that a run reads the same stale entries every time.
struct RasterScratch {
    int32_t texel_offsets[max_span_length];
};

// Everything of the rasteriser that changes while the demo runs.
struct RasterState {
    // The screen at detail K: every size changes with the detail.
    int32_t detail = 1;                              // K
    int32_t screen_width = original_screen_width;    // 320K
    int32_t screen_height = original_screen_height;  // 200K
    size_t screen_size = original_screen_size;       // 64000 K^2 bytes

    // Written by scene_render before any triangle is drawn; zero until then.
    int32_t clip_x_max = 0;  // 320K: after clipping every x lies in 0..clip_x_max
    int32_t clip_y_max = 0;  // 200K
    Projection projection{};

    uint8_t* frame_buffers[3]{};                   // [0] is the draw buffer
    std::vector<uint8_t> frame_buffer_storage[3];  // what frame_buffers rotate over
    // What the display shows: screen_width x screen_height palette indices,
    // top row first; visible_storage's bytes.
    uint8_t* visible_frame_buffer = nullptr;
    std::vector<uint8_t> visible_storage;

    RasterScratch scratch{};
};

extern RasterState raster;

// Puts raster back to its start values in one step, at detail K (clamped to
// 1..8): the screen 320K x 200K, every buffer and offset zero, the buffers
// in their start order, clip window and projection zero (scene_render writes
// them before any triangle is drawn).  Before the first call the record is
// that of raster_init(1).
void raster_init(int detail = 1);

// raster as it is, at detail K (clamped to 1..8): the screen 320K x 200K, the
// three frame buffers (in their present order) and the visible picture
// carried over with each pixel taken from the one under its centre, the clip
// window and the projection scaled to the new screen, the filler's offsets
// kept.  Moved into raster it draws on from the next frame with no jump in
// the three-buffer order.  Throws std::bad_alloc when the memory runs out;
// raster is only read.
RasterState raster_state_at_detail(int detail);
