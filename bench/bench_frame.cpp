// One animation frame into memory: the draw list and filler, the warped
// present, and the whole frame as the frame loop runs it, beside the memory
// floor (a frame's traffic copied with memcpy) measured in the same run.
// Goals: a whole frame at most 3 times the floor, the present at most 2.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/demo_tables.h"
#include "assets/packed_image.h"
#include "assets/pictures.h"
#include "data/embedded_data.h"
#include "flow/frame_loop.h"
#include "raster/present.h"
#include "raster/present_warp.h"
#include "raster/raster_context.h"
#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/mesh.h"
#include "scene/render.h"
#include "scene/scene_state.h"
#include "scene/tick_count.h"
#include "scene/waves.h"

namespace {

// Start-up as the program does it, then `frames` frames so that the fish is
// in view and bent.
bool start_demo(int frames) {
    const auto background = embedded_background_pak();
    if (unpack_image(PackedImage{background.data(), background.size()}, background_image_size, background_image) !=
        UnpackResult::ok)
        return false;
    build_demo_tables();
    raster_init();
    scene_reset();
    tick_count = 0;
    scene_init();
    for (int n = 0; n < frames; ++n) {
        tick_count = n * 64 / 70;
        fish_update();
        wave_tables_update();
        view_update();
    }
    return true;
}

void BM_WholeFrame(benchmark::State& state) {
    if (!start_demo(0)) state.SkipWithError("background does not unpack");
    int n = 0;
    for (auto _ : state) {
        tick_count = n++ * 64 / 70;
        animation_frame();
        benchmark::DoNotOptimize(visible_frame_buffer[32160]);
    }
    scene_reset();
    tick_count = 0;
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond);

// The fish near and large (frame 1950 of the run), drawn again and again.
void BM_SceneRenderLargeFish(benchmark::State& state) {
    if (!start_demo(1950)) state.SkipWithError("background does not unpack");
    for (auto _ : state) {
        scene_render();
        benchmark::DoNotOptimize(raster_context.frame_buffers[0][32160]);
    }
    scene_reset();
    tick_count = 0;
}
BENCHMARK(BM_SceneRenderLargeFish)->Unit(benchmark::kMicrosecond);

void BM_PresentFrame(benchmark::State& state) {
    if (!start_demo(1)) state.SkipWithError("background does not unpack");
    for (auto _ : state) {
        present_frame(background_window(), wave_columns, wave_rows);
        benchmark::DoNotOptimize(visible_frame_buffer[32160]);
    }
    scene_reset();
    tick_count = 0;
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMicrosecond);

// A frame's traffic at memcpy speed: the present reads the draw buffer and
// writes the screen, then reads the window and writes the draw buffer; three
// copies of 64000 bytes stand for it.
void BM_MemoryFloor(benchmark::State& state) {
    std::vector<uint8_t> from(3 * screen_size, 1);
    std::vector<uint8_t> to(3 * screen_size);
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) std::memcpy(to.data() + i * screen_size, from.data() + i * screen_size, screen_size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemoryFloor)->Unit(benchmark::kMicrosecond);

// The warped copy alone on each path this CPU has, on the ripple of frame 1.
void BM_WarpCopy(benchmark::State& state) {
    const auto path = static_cast<WarpPath>(state.range(0));
    state.SetLabel(warp_path_name(path));
    if (!warp_path_supported(path)) {
        state.SkipWithError("not on this CPU");
        return;
    }
    if (!start_demo(1)) state.SkipWithError("background does not unpack");
    for (auto _ : state) {
        warp_copy(path, raster_context.frame_buffers[0], wave_columns, wave_rows, visible_frame_buffer);
        benchmark::DoNotOptimize(visible_frame_buffer[32160]);
    }
    scene_reset();
    tick_count = 0;
}
BENCHMARK(BM_WarpCopy)
    ->Arg(static_cast<int>(WarpPath::plain))
    ->Arg(static_cast<int>(WarpPath::ssse3))
    ->Arg(static_cast<int>(WarpPath::avx2))
    ->Arg(static_cast<int>(WarpPath::avx512vbmi))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
