// taluvern-capture: runs the demo's own run sequence off-line and writes
// every frame and its music (see capture_usage()).
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "capture/capture_options.h"
#include "capture/capture_run.h"
#include "capture/child_program.h"
#include "flow/frame_clock.h"
#include "flow/music.h"
#include "flow/music_choice.h"
#include "system/console_text.h"
#include "system/end_signals.h"
#include "system/stderr_line.h"

namespace {

void complain(const std::string& message) { stderr_line_for("taluvern-capture", message); }

void on_signal(int number) { capture_interrupt_signal = number; }

void catch_signals() {
    catch_end_signals(on_signal, false);
    // A writer sees EPIPE and reports it instead.
    ignore_broken_pipes();
}

}  // namespace

int main(int argc, char** argv) {
    // First: the wait for a key comes after every other step of the exit.
    keep_own_console_open_at_exit();
    const std::vector<std::string> arguments = program_arguments(argc, argv);
    const std::vector<const char*> pointers = argument_pointers(arguments);
    CaptureOptions options;
    std::string error;
    switch (parse_capture_options(static_cast<int>(arguments.size()), pointers.data(), options, error)) {
        case OptionsResult::help:
            std::fputs(capture_usage(), stdout);
            return 0;
        case OptionsResult::invalid:
            complain(error);
            std::fputs(capture_usage(), stderr);
            return usage_status;
        case OptionsResult::ok:
            break;
    }
    if (!options.music_file.empty()) {
        if (!choose_music_file(options.music_file.c_str(), error)) {  // options outlives the run
            complain(error);
            return 1;
        }
    }

    catch_signals();
    if (!capture_take(options, error)) {
        complain(error);
        return 1;
    }
    const int64_t presents = capture_run.presents;
    const int64_t samples = units_before_present(presents, capture_sample_rate, options.frame_rate);
    std::fprintf(stderr, "taluvern-capture: %" PRId64 " frames at %d per second, %" PRId64 " samples of music%s\n",
                 presents, options.frame_rate, samples, capture_interrupt_signal != 0 ? " (stopped by a signal)" : "");
    if (capture_interrupt_signal != 0) return 128 + capture_interrupt_signal;
    return 0;
}
