// The capture's conversion of a screen at detail D into the 4:3 picture at
// scale K, on a full frame of varied pixels: the fast two-pass converter
// beside the plain per-pixel one.  Real time at 70 frames a second leaves
// 14.3 ms a frame for the drawing, this conversion and the pipe together.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "capture/frame_to_rgb.h"

namespace {

template <bool plain>
void BM_FrameToPixels(benchmark::State& state) {
    const int detail = static_cast<int>(state.range(0));
    const int scale = static_cast<int>(state.range(1));
    std::vector<uint8_t> pixels(64000 * static_cast<size_t>(detail * detail));
    uint32_t random = 1;
    for (uint8_t& p : pixels) {
        random = random * 1664525u + 1013904223u;
        p = static_cast<uint8_t>(random >> 24);
    }
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i % 64);
    std::vector<uint8_t> out(frame_size(rgb_frame_width(scale), rgb_frame_height(scale), PixelLayout::rgb24));
    for (auto _ : state) {
        if constexpr (plain)
            frame_to_pixels_plain(pixels.data(), palette.data(), scale, PixelLayout::rgb24, out.data(), detail);
        else
            frame_to_pixels(pixels.data(), palette.data(), scale, PixelLayout::rgb24, out.data(), detail);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
// detail, scale: the defaults of --video (3 at detail 1, D above 3) and 1280x960 at 1 and 2.
BENCHMARK_TEMPLATE(BM_FrameToPixels, false)
    ->Args({1, 3})
    ->Args({1, 4})
    ->Args({2, 4})
    ->Args({4, 4})
    ->Args({8, 8})
    ->Args({8, 4})
    ->ArgNames({"detail", "scale"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_FrameToPixels, true)
    ->Args({2, 4})
    ->Args({4, 4})
    ->Args({8, 4})
    ->ArgNames({"detail", "scale"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
