// The native cost of the work the web page does per frame in real time, for
// bench/web_page.mjs to compare with: the run in the same steps as the page
// takes it (run_sequence_step), each step the ticks that fell due and the
// frame's music first, then the animation frame and its present.
//
//   taluvern_bench_steps [FRAMES]
//
// Prints milliseconds per step twice: back to back (as the capture runs) and
// paced at 70 steps a second with the thread asleep between them (as a window
// or a page runs; a core that sleeps between frames wakes with colder caches
// and often a lower clock, so the same work takes longer).
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "flow/frame_clock.h"
#include "flow/music.h"
#include "flow/platform.h"
#include "flow/run_sequence.h"
#include "scene/tick_count.h"

namespace {

constexpr int frame_rate = display_refresh_rate;

struct StepsRun {
    int64_t presents;
    int64_t frame_limit;
    bool audio_open;
    std::vector<int16_t> music;
};
StepsRun steps_run{};

double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The ticks and the music of the last present, as the capture's clock has them.
void after_present() {
    if (steps_run.presents == 0) return;
    const int64_t present = steps_run.presents - 1;
    for (int32_t n = ticks_after_present(present, frame_rate); n > 0; --n) {
        tick_count.fetch_add(1);
        music_queue_top_up();
    }
    const int64_t samples = samples_of_present(present, frame_rate);
    steps_run.music.resize(static_cast<size_t>(2 * samples));
    if (steps_run.audio_open) music_render(steps_run.music.data(), static_cast<size_t>(samples));
}

struct Timing {
    double mean_ms;
    double median_ms;
};

// One run of `frames` animation frames (the title skipped); the step times
// after the first 100, when the fish is in view.
Timing run_steps(int64_t frames, bool paced) {
    steps_run = StepsRun{};
    steps_run.frame_limit = frames;
    run_sequence_begin();
    std::vector<double> times;
    double deadline = now_ms();
    for (;;) {
        if (paced) {
            deadline += 1000.0 / frame_rate;
            const double wait = deadline - now_ms();
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
        }
        const double started = now_ms();
        after_present();
        const bool more = run_sequence_step();
        if (steps_run.presents > 100 && more) times.push_back(now_ms() - started);
        if (!more) break;
    }
    run_sequence_end();
    Timing timing{0, 0};
    if (times.empty()) return timing;
    for (double t : times) timing.mean_ms += t;
    timing.mean_ms /= static_cast<double>(times.size());
    std::sort(times.begin(), times.end());
    timing.median_ms = times[times.size() / 2];
    return timing;
}

}  // namespace

// The machine: no screen, no sound output (the music is rendered and
// dropped), no keys but the end of the run.
void clock_tick_install() { tick_count.store(2); }
void clock_tick_remove() {}
void display_open() {}
void display_close() {}
void display_set_palette(const uint8_t*) {}
void display_frame_presented() { ++steps_run.presents; }
bool key_waiting() { return steps_run.presents == 0 || steps_run.presents >= steps_run.frame_limit; }
int read_key() { return 27; }
bool audio_output_open(int) {
    steps_run.audio_open = true;
    return true;
}
void audio_output_close() { steps_run.audio_open = false; }
void console_print(const char*) {}
void platform_exit(int status) { std::exit(status); }

int main(int argc, char** argv) {
    const int64_t frames = argc > 1 ? std::atoll(argv[1]) : 1500;
    if (frames < 200) {
        std::fprintf(stderr, "usage: taluvern_bench_steps [FRAMES, at least 200]\n");
        return 2;
    }
    const Timing back_to_back = run_steps(frames, false);
    const Timing paced = run_steps(frames, true);
    std::printf("back to back: mean %.4f ms, median %.4f ms per step\n", back_to_back.mean_ms, back_to_back.median_ms);
    std::printf("paced at %d a second: mean %.4f ms, median %.4f ms per step\n", frame_rate, paced.mean_ms,
                paced.median_ms);
    return 0;
}
