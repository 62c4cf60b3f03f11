/*
 * Builds and replaces the rasteriser's single global record. make_raster_state allocates the three
 * frame buffers and the visible picture as zeroed vectors and points the raw pointers at their
 * data; raster_init puts such a fresh record into raster_state. raster_state_at_detail reads
 * raster_state and builds a separate record at the new detail, resampling each picture and scaling
 * the clip window and projection. The global stays untouched until the caller moves the result in.
 */
#include "raster/raster_context.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

RasterState make_raster_state(int detail)
{
    // Value-initialising zeroes the context, so clip window, projection and texel offsets all
    // start at zero.
    RasterState state{};
    detail = std::clamp(detail, 1, max_raster_detail);
    state.detail = detail;
    state.screen_width = original_screen_width * detail;
    state.screen_height = original_screen_height * detail;
    // 64000 K^2 bytes: 256000 at K = 2, which is 640 x 400.
    state.screen_size = original_screen_size * static_cast<size_t>(detail) * static_cast<size_t>(detail);
    for (int i = 0; i < 3; ++i) {
        state.frame_buffer_storage[i].assign(state.screen_size, 0);
        state.context.frame_buffers[i] = state.frame_buffer_storage[i].data();
    }
    state.visible_storage.assign(state.screen_size, 0);
    state.visible_frame_buffer = state.visible_storage.data();
    return state;
}

// Nearest resampling of a width x height picture to `to` (its own size):
// each pixel takes the source pixel under its centre.
void resample(const uint8_t* from, int from_width, int from_height, uint8_t* to, int to_width, int to_height)
{
    // One column table serves every row. From width 320 to 640, x = 0, 1, 2 give 320/1280 = 0,
    // 960/1280 = 0 and 1600/1280 = 1, so each source column is doubled.
    std::vector<int32_t> columns(static_cast<size_t>(to_width));
    for (int x = 0; x < to_width; ++x)
        columns[static_cast<size_t>(x)] =
            static_cast<int32_t>((int64_t{2 * x + 1} * from_width) / (int64_t{2} * to_width));
    for (int y = 0; y < to_height; ++y) {
        const int64_t source_y = (int64_t{2 * y + 1} * from_height) / (int64_t{2} * to_height);
        const uint8_t* row = from + source_y * from_width;
        uint8_t* out = to + static_cast<int64_t>(y) * to_width;
        for (int x = 0; x < to_width; ++x)
            out[x] = row[columns[static_cast<size_t>(x)]];
    }
}

}  // namespace

RasterState raster_state_at_detail(int detail)
{
    RasterState state = make_raster_state(detail);
    const RasterState& old = raster_state;
    for (int i = 0; i < 3; ++i)
        resample(old.context.frame_buffers[i], old.screen_width, old.screen_height,
                 state.context.frame_buffers[i], state.screen_width, state.screen_height);
    resample(old.visible_frame_buffer, old.screen_width, old.screen_height, state.visible_frame_buffer,
             state.screen_width, state.screen_height);
    // Truncates when the old value is not a multiple of old.detail. For example, clip_x_max 640 at
    // K = 2 becomes 640 * 3 / 2 = 960 at K = 3.
    auto scaled = [&](int32_t value) {
        return static_cast<int32_t>(int64_t{value} * state.detail / old.detail);
    };
    state.context.clip_x_max = scaled(old.context.clip_x_max);
    state.context.clip_y_max = scaled(old.context.clip_y_max);
    state.context.centre_x = scaled(old.context.centre_x);
    state.context.centre_y = scaled(old.context.centre_y);
    state.context.focal_length = scaled(old.context.focal_length);
    std::copy(std::begin(old.texel_offsets), std::end(old.texel_offsets), std::begin(state.texel_offsets));
    return state;
}

// Moving the record keeps the vectors' storage, so the pointers stay valid.
RasterState raster_state = make_raster_state(1);

void raster_init(int detail)
{
    raster_state = make_raster_state(detail);
}
