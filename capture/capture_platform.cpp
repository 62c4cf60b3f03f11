// The machine as the capture sees it: a clock that moves only between
// frames, a display that writes each frame to files, a keyboard that only
// the capture itself presses, and a sound output that always opens (the
// capture pulls the music itself, frame by frame).
#include <cstdlib>
#include <string>

#include "capture/capture_run.h"
#include "flow/platform.h"
#include "scene/tick_count.h"

void clock_tick_install() {
    // The run starts at 0 and no real tick is waited for: the clock moves
    // only in display_frame_presented.
    tick_count.store(0);
}

void clock_tick_remove() {}

void display_open() {}

void display_close() {}

void display_set_palette(const uint8_t* palette) { capture_palette(palette); }

void display_frame_presented() { capture_present(); }

bool key_waiting() {
    // --no-title: a key seems to wait at the title's first check, before the
    // first present, and at no later check, so the title draws nothing and
    // the frame loop runs on.
    if (capture_run.options.no_title && capture_run.presents == 0) return true;
    return capture_should_stop();
}

int read_key() { return capture_stop_key; }

// The demo's own console text (its start lines and credits) is not part of a
// capture; the capture's own messages go to stderr.
void console_print(const char*) {}

void platform_exit(int status) {
    std::string ignored;
    capture_finish(false, ignored);
    std::exit(status);
}

bool audio_output_open(int) { return true; }

void audio_output_close() {}
