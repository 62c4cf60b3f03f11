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

// Real time: milliseconds of the demo's own work per part, summed over the
// run's presents, and the clock around the last yield, for the page's timing
// of Asyncify's unwinding (after sleep_at_ms) and rewinding (before resumed_at_ms).
struct WebFrameCosts {
    double scene_ms;       // the scene and its present: from the last music top-up to the next present
    double show_ms;        // handing the frame and palette to the page
    double music_ms;       // the ticks' music and the output's queue after each present
    double presents;       // presents counted in these sums
    double sleep_at_ms;    // clock just before the last yield
    double resumed_at_ms;  // clock just after the last yield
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
};

extern WebRun web_run;

// Runs the demo once with these options at `detail` (1..8; another value: 1),
// each run the same as the first; returns the run sequence's status.  Yields
// to the browser while it runs.  Details above 1 need their art first.
extern "C" int web_run_demo(int frame_rate, int present_limit, int hold_after, int no_title, int detail);

// Room for `size` bytes of a detail's packed art, fetched by the page: the
// font sheet (font 1, detail 2..8) or the painted background (font 0, detail
// 2..4); null for another detail.  The bytes stay until replaced.
extern "C" uint8_t* web_detail_art_storage(int font, int detail, int size);

// Asks the running demo to draw at `detail` from its next frame on (its art
// handed over first); the page hears of the result through
// page_detail_changed after the next present.
extern "C" void web_request_detail(int detail);

// Where the page's tests read the picture, the palette and the clock.
extern "C" const uint8_t* web_visible_frame();
// The size of the screen web_visible_frame shows: 320K x 200K at detail K.
extern "C" int web_screen_width();
extern "C" int web_screen_height();
extern "C" const uint8_t* web_demo_palette();
extern "C" int32_t web_tick_count();
// The run's WebFrameCosts, as doubles in its field order.
extern "C" const double* web_frame_costs();
