// Per-frame scene simulation: fish step, wave tables and view matrices.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/mesh.h"
#include "scene/scene_state.h"
#include "scene/tick_count.h"
#include "scene/waves.h"

namespace {

// One frame as the frame loop runs it, 1 to 3 ticks apart.
void BM_SceneFrame(benchmark::State& state) {
    // Starts from the reset scene so every run of this benchmark times the same sequence of
    // frames.
    scene_reset();
    scene_init();
    int32_t tick = 0;
    int frame = 0;
    for (auto _ : state) {
        // Ticks advance by 1, 2, 3 in turn: frames 0, 1, 2 reach ticks 1, 3, 6.
        tick += 1 + frame++ % 3;
        tick_count = tick;
        fish_update();
        wave_tables_update();
        view_update();
        // Reading the outputs keeps the compiler from discarding the updates as unused.
        benchmark::DoNotOptimize(scene.wave_rows[199]);
        benchmark::DoNotOptimize(scene.ring_matrices[6].m[2][3]);
    }
    // Leaves the shared scene and tick_count reset for the benchmarks that run after this one.
    scene_reset();
    tick_count = 0;
}
BENCHMARK(BM_SceneFrame);

void BM_FishUpdate(benchmark::State& state) {
    scene_reset();
    int32_t tick = 0;
    for (auto _ : state) {
        // Two ticks per fish step, one of the spacings the frame loop produces.
        tick += 2;
        tick_count = tick;
        fish_update();
        benchmark::DoNotOptimize(scene.segment_matrices[6].m[2][3]);
    }
    scene_reset();
    tick_count = 0;
}
BENCHMARK(BM_FishUpdate);

void BM_WaveTablesUpdate(benchmark::State& state) {
    scene_reset();
    int32_t tick = 0;
    for (auto _ : state) {
        tick_count = ++tick;
        wave_tables_update();
        benchmark::DoNotOptimize(scene.wave_rows[199]);
    }
    scene_reset();
    tick_count = 0;
}
BENCHMARK(BM_WaveTablesUpdate);

void BM_ViewUpdate(benchmark::State& state) {
    scene_reset();
    // One fish step at tick 10 gives view_update a stepped fish pose, and then only view_update is
    // timed.
    tick_count = 10;
    fish_update();
    for (auto _ : state) {
        view_update();
        benchmark::DoNotOptimize(scene.nose_normal_matrix.m[2][2]);
    }
    scene_reset();
    tick_count = 0;
}
BENCHMARK(BM_ViewUpdate);

}  // namespace
