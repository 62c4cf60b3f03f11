// The 64 Hz tick on a thread: steady-clock deadlines, so ticks do not drift.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "flow/music.h"
#include "flow/platform.h"
#include "scene/tick_count.h"
#include "sdl/clock_tick_sdl.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::nanoseconds tick_period{1000000000 / ticks_per_second};  // 15.625 ms
// After a longer stall (a suspended process) the lost ticks are dropped
// instead of being counted in one burst.
constexpr std::chrono::seconds largest_catch_up{1};

std::thread tick_thread;
std::mutex stop_lock;
std::condition_variable stop_signal;
bool stop_requested = false;
// When the last tick was due: the moment between ticks is measured from it.
// Apart from stop_lock, which the tick holds while it tops up the music.
std::mutex stamp_lock;
Clock::time_point last_tick_due;

void tick_loop() {
    Clock::time_point deadline = Clock::now() + tick_period;
    std::unique_lock<std::mutex> hold(stop_lock);
    for (;;) {
        if (stop_signal.wait_until(hold, deadline, [] { return stop_requested; })) return;
        {
            std::lock_guard<std::mutex> stamp(stamp_lock);
            tick_count.fetch_add(1);
            last_tick_due = deadline;
        }
        music_queue_top_up();
        deadline += tick_period;
        const Clock::time_point now = Clock::now();
        if (now - deadline > largest_catch_up) deadline = now + tick_period;
    }
}

}  // namespace

void clock_tick_install() {
    if (tick_thread.joinable()) return;
    tick_count = 0;
    last_tick_due = Clock::now();
    {
        std::lock_guard<std::mutex> hold(stop_lock);
        stop_requested = false;
    }
    tick_thread = std::thread(tick_loop);
    // Returns once the tick is seen running: at least two ticks counted.
    while (tick_count.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

Moment moment_after_tick(int32_t tick, std::chrono::nanoseconds since_tick) {
    const double fraction = static_cast<double>(since_tick.count()) / static_cast<double>(tick_period.count());
    return moment_in_tick(tick, fraction);
}

Moment clock_tick_moment() {
    int32_t tick;
    Clock::time_point due;
    {
        std::lock_guard<std::mutex> stamp(stamp_lock);
        tick = tick_count.load();
        due = last_tick_due;
    }
    return moment_after_tick(tick, Clock::now() - due);
}

void clock_tick_remove() {
    if (!tick_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(stop_lock);
        stop_requested = true;
    }
    stop_signal.notify_all();
    tick_thread.join();
}
