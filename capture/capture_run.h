#pragma once
// One off-line run of the demo: what the capture's display, clock and
// keyboard do between the run sequence's steps, and the files it writes.
//
// The virtual clock: present n is written, then gets its music
// (samples_of_present(n)), then tick_count grows by ticks_after_present(n).
// Nothing else moves tick_count, so every read within a frame agrees.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/capture_options.h"
#include "capture/video_writer.h"
#include "capture/wav_writer.h"

struct CaptureRun {
    CaptureOptions options;
    int64_t presents;     // presents captured so far: the next one is number `presents`
    bool stop_requested;  // the keyboard then reports a key, so the run ends in order
    bool failed;          // a file could not be written; `error` says why
    std::string error;
    uint8_t palette[768];                 // as last uploaded, 6-bit values
    std::vector<uint8_t> rgb;             // one frame at 4:3 for --png
    std::vector<uint8_t> video_pixels;    // one frame at 4:3 as the video takes it
    std::vector<uint8_t> archive_pixels;  // one 320x200 screen as the archive takes it
    std::vector<int16_t> samples;         // one frame of music, interleaved stereo
    WavWriter wav;
    VideoWriter video;
    VideoWriter archive;
    int64_t total_presents;  // what the progress line counts towards; 0: unknown
    bool progress_shown;
    double start_seconds;  // steady clock at capture_start
    double last_progress_seconds;
};

extern CaptureRun capture_run;

// Set by SIGINT or SIGTERM (on Windows by Ctrl+C, Ctrl+Break or a closed
// console, from the console's own thread): the number of the signal.  The
// run then stops after the frame in progress and the files are finished in
// order.  Lock-free, so a signal handler may store to it.
extern std::atomic<int> capture_interrupt_signal;
static_assert(std::atomic<int>::is_always_lock_free);

// The key the capture "presses" to end a run early: not "s", so no
// screenshot is written.
inline constexpr int capture_stop_key = 27;  // Escape

// Opens every output the options ask for; false with `error` set if one
// cannot be opened (those already open are closed again).
bool capture_start(const CaptureOptions& options, std::string& error);

// After present number capture_run.presents: writes it, renders its music,
// advances tick_count.  Presents past the limit or after a stop are not
// captured and leave the clock alone.
void capture_present();

// The palette the display uses from now on (DIR/palette.raw with --raw).
void capture_palette(const uint8_t* palette);

// True once the run should end: the frame limit is reached, a file failed or
// a signal came.
bool capture_should_stop();

// Closes every output; `complete` false (a failure) only releases them.
// False with `error` set if finishing a file failed.
bool capture_finish(bool complete, std::string& error);

// Back to the state before capture_start, outputs closed.
void capture_reset();

// One whole take: the outputs opened, the demo run from its start, the
// outputs finished.  Takes run one after another in one process give the
// same bytes.  False with `error` set when an output could not be opened or
// written.
bool capture_take(const CaptureOptions& options, std::string& error);
