// One animation frame into memory: the draw list and filler, the warped
// present, and the whole frame as the frame loop runs it, beside the memory
// floor (a frame's traffic copied with memcpy) measured in the same run.
// Goals: a whole frame at most 3 times the floor, the present at most 2.
// The whole frame runs at detail K = 1, 2, 4 and 8 (320K x 200K); its
// floor_ratio counter is its time over the floor of the same traffic at
// that K, timed in the same run.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>

#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/demo_tables.h"
#include "assets/detail_pictures.h"
#include "assets/packed_image.h"
#include "assets/pictures.h"
#include "data/detail_data.h"
#include "data/embedded_data.h"
#include "flow/frame_clock.h"
#include "flow/frame_loop.h"
#include "flow/motion.h"
#include "raster/present.h"
#include "raster/present_warp.h"
#include "raster/raster_state.h"
#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/mesh.h"
#include "scene/render.h"
#include "scene/scene_state.h"
#include "scene/tick_count.h"
#include "scene/waves.h"

namespace {

// Start-up as the program does it at detail K, then `frames` frames so that
// the fish is in view and bent.
bool start_demo(int frames, int detail = 1) {
    const auto background = embedded_background_pak();
    if (unpack_image(PackedImage{background.data(), background.size()}, background_image_size,
                     assets.background_image) != UnpackResult::ok)
        return false;
    if (detail > 1) {
        // The font sheet only as the maker's input: the frame draws no title.
        const auto font_pak = embedded_font_pak();
        std::vector<uint8_t> font;
        if (unpack_image(PackedImage{font_pak.data(), font_pak.size()}, font_image_size, font) != UnpackResult::ok)
            return false;
        std::vector<uint8_t> fine_background;
        std::vector<uint8_t> fine_font;
        set_detail_art_source({embedded_detail_background_pak, embedded_detail_font_pak});
        if (!make_detail_pictures(detail, assets.background_image, font, fine_background, fine_font)) return false;
        assets.background_image.swap(fine_background);
    }
    build_demo_tables();
    raster_init(detail);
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

// The thread's CPU time in seconds: on a busy machine wall time would count
// the other processes too.
double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A frame's traffic at memcpy speed: the present reads the draw buffer and
// writes the screen, then reads the window and writes the draw buffer; three
// copies of a screen stand for it.
void copy_frame_traffic(const std::vector<uint8_t>& from, std::vector<uint8_t>& to, size_t screen_bytes) {
    for (int i = 0; i < 3; ++i) std::memcpy(to.data() + i * screen_bytes, from.data() + i * screen_bytes, screen_bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
}

// CPU seconds per round of a frame's traffic at memcpy speed (see BM_MemoryFloor).
double floor_seconds(size_t screen_bytes) {
    std::vector<uint8_t> from(3 * screen_bytes, 1);
    std::vector<uint8_t> to(3 * screen_bytes);
    const int rounds = static_cast<int>(std::max<size_t>(20, 64000 * 2000 / screen_bytes));
    double best = 1e9;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const double start = cpu_seconds();
        for (int r = 0; r < rounds; ++r) copy_frame_traffic(from, to, screen_bytes);
        best = std::min(best, (cpu_seconds() - start) / rounds);
    }
    return best;
}

void BM_WholeFrame(benchmark::State& state) {
    const int detail = static_cast<int>(state.range(0));
    if (!start_demo(0, detail)) state.SkipWithError("background does not unpack");
    int n = 0;
    const double start = cpu_seconds();
    for (auto _ : state) {
        tick_count = n++ * 64 / 70;
        animation_frame();
        benchmark::DoNotOptimize(raster.visible_frame_buffer[raster.screen_size / 2]);
    }
    const double frame = (cpu_seconds() - start) / n;
    state.counters["floor_ratio"] = frame / floor_seconds(raster.screen_size);
    state.counters["ns_per_pixel"] = frame * 1e9 / static_cast<double>(raster.screen_size);
    scene_reset();
    tick_count = 0;
    raster_init();
}
BENCHMARK(BM_WholeFrame)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("detail")->Unit(benchmark::kMicrosecond);

// The same in smooth motion at 60 frames a second: each frame at its own
// moment, the fish stepped once per tick and placed between two ticks, the
// background copied into the draw buffer, the ripple on its real clock.
void BM_WholeFrameSmooth(benchmark::State& state) {
    const int detail = static_cast<int>(state.range(0));
    if (!start_demo(0, detail)) state.SkipWithError("background does not unpack");
    fish_update();
    motion_begin(0);
    int64_t n = 0;
    const double start = cpu_seconds();
    for (auto _ : state) {
        animation_frame_at(moment_of_present(n++, 60));
        benchmark::DoNotOptimize(raster.visible_frame_buffer[raster.screen_size / 2]);
    }
    const double frame = (cpu_seconds() - start) / static_cast<double>(n);
    state.counters["floor_ratio"] = frame / floor_seconds(raster.screen_size);
    state.counters["ns_per_pixel"] = frame * 1e9 / static_cast<double>(raster.screen_size);
    scene_reset();
    tick_count = 0;
    raster_init();
}
BENCHMARK(BM_WholeFrameSmooth)->Arg(1)->Arg(4)->ArgName("detail")->Unit(benchmark::kMicrosecond);

// The fish near and large (frame 1950 of the run), drawn again and again.
void BM_SceneRenderLargeFish(benchmark::State& state) {
    if (!start_demo(1950)) state.SkipWithError("background does not unpack");
    for (auto _ : state) {
        scene_render();
        benchmark::DoNotOptimize(raster.frame_buffers[0][32160]);
    }
    scene_reset();
    tick_count = 0;
}
BENCHMARK(BM_SceneRenderLargeFish)->Unit(benchmark::kMicrosecond);

void BM_PresentFrame(benchmark::State& state) {
    if (!start_demo(1)) state.SkipWithError("background does not unpack");
    for (auto _ : state) {
        present_frame(background_window(), scene.wave_columns, scene.wave_rows);
        benchmark::DoNotOptimize(raster.visible_frame_buffer[32160]);
    }
    scene_reset();
    tick_count = 0;
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMicrosecond);

// A frame's traffic at the original 320x200 (see copy_frame_traffic).
void BM_MemoryFloor(benchmark::State& state) {
    std::vector<uint8_t> from(3 * raster.screen_size, 1);
    std::vector<uint8_t> to(3 * raster.screen_size);
    for (auto _ : state) copy_frame_traffic(from, to, raster.screen_size);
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
        warp_copy(path, raster.frame_buffers[0], scene.wave_columns, scene.wave_rows, raster.visible_frame_buffer);
        benchmark::DoNotOptimize(raster.visible_frame_buffer[32160]);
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
