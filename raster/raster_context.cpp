#include "raster/raster_context.h"

#include <algorithm>
#include <utility>

namespace {

RasterState make_raster_state(int detail)
{
    RasterState state{};
    detail = std::clamp(detail, 1, max_raster_detail);
    state.detail = detail;
    state.screen_width = original_screen_width * detail;
    state.screen_height = original_screen_height * detail;
    state.screen_size = original_screen_size * static_cast<size_t>(detail) * static_cast<size_t>(detail);
    for (int i = 0; i < 3; ++i) {
        state.frame_buffer_storage[i].assign(state.screen_size, 0);
        state.context.frame_buffers[i] = state.frame_buffer_storage[i].data();
    }
    state.visible_storage.assign(state.screen_size, 0);
    state.visible_frame_buffer = state.visible_storage.data();
    return state;
}

}  // namespace

// Moving the record keeps the vectors' storage, so the pointers stay valid.
RasterState raster_state = make_raster_state(1);

void raster_init(int detail)
{
    raster_state = make_raster_state(detail);
}
