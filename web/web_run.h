#pragma once
// One run of the demo in the page: real time (the browser's clock, Web
// Audio) or deterministic (the capture's virtual clock, frame by frame).
#include <cstdint>

inline constexpr int64_t web_unlimited_presents = -1;
inline constexpr int web_stop_key = 27;  // Escape: ends a limited run without a screenshot

struct WebRunOptions {
    int frame_rate;         // deterministic presents per second; 0: real time
    int64_t present_limit;  // deterministic: presents in all, then web_stop_key; or unlimited
    int64_t hold_after;     // deterministic: after this many presents wait for a real key; or unlimited
    bool no_title;          // the title starts but draws no frame, as if a key ended it at once
};

// What the page waits for before the run's next step (web_run_step).
enum class WebWait : int {
    nothing = 0,   // step again as soon as the browser has handled its events
    deadline = 1,  // an animation frame at or past web_next_frame_ms, less the slack
    key = 2,       // a key (deterministic hold)
    over = 3,      // the run has ended: web_run_status
};

// Real time: milliseconds of the demo's own work per part, summed over the
// run's presents.
struct WebFrameCosts {
    double scene_ms;       // the scene and its present: from the last music top-up to the next present
    double show_ms;        // handing the frame and palette to the page
    double music_ms;       // the ticks' music and the output's queue after each present
    double presents;       // presents counted in these sums
    double music_done_ms;  // clock after the last music top-up
};

struct WebRun {
    WebRunOptions options;
    int64_t presents;  // presents shown so far in this run
    bool audio_open;
    // Real time only.
    double next_frame_ms;   // deadline of the next present
    double tick_origin_ms;  // visible time of tick 0 since clock_tick_install
    int64_t ticks_counted;  // ticks since clock_tick_install
    double audio_rate;      // Hz of the open output
    WebFrameCosts costs;
    int requested_detail;  // the detail the page asked for since the last present; 0: none
    int requested_motion;  // the motion the page asked for since then: 1 original, 2 smooth; 0: none
    WebWait wait;          // before the next step
    int status;            // of the ended run
};

extern WebRun web_run;

// Starts a run of the demo with these options at `detail` (1..8; another
// value: 1) and motion (`smooth` 1: smooth, 0: original), each run the same
// as the first, up to its first frame; the page
// then calls web_run_step until it answers WebWait::over, waiting between
// two calls for what the last one answered.  Details above 1 need their art
// first.
extern "C" void web_run_begin(int frame_rate, int present_limit, int hold_after, int no_title, int detail, int smooth);
// One frame of the run (the clock's ticks and the music first after a
// real-time wait); at the end the shutdown and credits.  Returns a WebWait.
extern "C" int web_run_step();
// The ended run's status.
extern "C" int web_run_status();
// Real time: the page's visible time from which the next step may run (the
// next present's deadline, less a little slack for the animation frames'
// own jitter).
extern "C" double web_step_due_ms();

// Real time, after the wait for the deadline: the ticks that fell due, then
// the music queued ahead of the output.
void web_resume_after_deadline();

// Room for `size` bytes of a detail's packed art, fetched by the page: the
// font sheet (font 1, detail 2..8) or the painted background (font 0, detail
// 2..4); null for another detail.  The bytes stay until replaced.
extern "C" uint8_t* web_detail_art_storage(int font, int detail, int size);

// Asks the running demo to draw at `detail` from its next frame on (its art
// handed over first); the page hears of the result through
// page_detail_changed after the next present.
extern "C" void web_request_detail(int detail);

// Asks the running demo to move by the original's stepping (`smooth` 0) or
// smoothly (1) from its next frame on (change_demo_motion); the page hears
// of it through page_motion_changed after the next present.
extern "C" void web_request_motion(int smooth);

// Where the page's tests read the picture, the palette and the clock.
extern "C" const uint8_t* web_visible_frame();
// The size of the screen web_visible_frame shows: 320K x 200K at detail K.
extern "C" int web_screen_width();
extern "C" int web_screen_height();
extern "C" const uint8_t* web_demo_palette();
extern "C" int32_t web_tick_count();
// The fish's position as drawn in the last frame: x, y, z in 16.16.
extern "C" const int32_t* web_fish_position();
// The run's WebFrameCosts, as doubles in its field order.
extern "C" const double* web_frame_costs();
