/*
 * Holds the rasteriser's global record, raster, and makes records at a chosen detail. A fresh
 * record has zeroed vectors behind frame_buffers and visible_frame_buffer; raster_init assigns one
 * to raster in one step. raster_state_at_detail only reads raster: it resamples the three buffers
 * and the visible picture onto the new size, scales the clip window and projection, and copies the
 * scratch offsets, for the caller to move in.
 */
#include "raster/raster_state.h"

#include <algorithm>

namespace {

RasterState make_raster_state(int detail) {
    RasterState state{};
    detail = std::clamp(detail, 1, max_raster_detail);
    state.detail = detail;
    state.screen_width = original_screen_width * detail;
    state.screen_height = original_screen_height * detail;
    state.screen_size = original_screen_size * static_cast<size_t>(detail) * static_cast<size_t>(detail);
    for (int i = 0; i < 3; ++i) {
        state.frame_buffer_storage[i].assign(state.screen_size, 0);
        state.frame_buffers[i] = state.frame_buffer_storage[i].data();
    }
    state.visible_storage.assign(state.screen_size, 0);
    state.visible_frame_buffer = state.visible_storage.data();
    return state;
}

// Nearest resampling of a width x height picture to `to` (its own size):
// each pixel takes the source pixel under its centre.
void resample(const uint8_t* from, int from_width, int from_height, uint8_t* to, int to_width, int to_height) {
    std::vector<int32_t> columns(static_cast<size_t>(to_width));
    for (int x = 0; x < to_width; ++x)
        columns[static_cast<size_t>(x)] =
            static_cast<int32_t>((int64_t{2 * x + 1} * from_width) / (int64_t{2} * to_width));
    for (int y = 0; y < to_height; ++y) {
        // The row is picked like the columns. From height 400 to 200, y = 0 gives 400/400 = 1 and
        // y = 1 gives 1200/400 = 3, the lower row of each pair.
        const int64_t source_y = (int64_t{2 * y + 1} * from_height) / (int64_t{2} * to_height);
        const uint8_t* row = from + source_y * from_width;
        uint8_t* out = to + static_cast<int64_t>(y) * to_width;
        for (int x = 0; x < to_width; ++x) out[x] = row[columns[static_cast<size_t>(x)]];
    }
}

}  // namespace

RasterState raster_state_at_detail(int detail) {
    RasterState state = make_raster_state(detail);
    // Nothing here writes the global, so a throwing allocation above or in resample leaves it as
    // it was.
    const RasterState& old = raster;
    for (int i = 0; i < 3; ++i)
        resample(old.frame_buffers[i], old.screen_width, old.screen_height, state.frame_buffers[i], state.screen_width,
                 state.screen_height);
    resample(old.visible_frame_buffer, old.screen_width, old.screen_height, state.visible_frame_buffer,
             state.screen_width, state.screen_height);
    auto scaled = [&](int32_t value) { return static_cast<int32_t>(int64_t{value} * state.detail / old.detail); };
    state.clip_x_max = scaled(old.clip_x_max);
    state.clip_y_max = scaled(old.clip_y_max);
    state.projection.centre_x = scaled(old.projection.centre_x);
    state.projection.centre_y = scaled(old.projection.centre_y);
    state.projection.focal_length = scaled(old.projection.focal_length);
    // Struct assignment copies the whole array, so stale entries beyond any one triangle's width
    // carry over too.
    state.scratch = old.scratch;
    return state;
}

// Moving the record keeps the vectors' storage, so the pointers stay valid.
RasterState raster = make_raster_state(1);

void raster_init(int detail) { raster = make_raster_state(detail); }
