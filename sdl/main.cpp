// taluvern: the demo in a window, with its music, on Linux and Windows.
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "flow/motion.h"
#include "flow/music_choice.h"
#include "flow/run_sequence.h"
#include "sdl/audio_output_sdl.h"
#include "sdl/display_sdl.h"
#include "sdl/exit_sdl.h"
#include "sdl/keyboard_sdl.h"
#include "sdl/options.h"
#include "system/console_text.h"
#include "system/stderr_line.h"

int main(int argc, char** argv) {
    // First: the wait for a key comes after every other step of the exit.
    keep_own_console_open_at_exit();
    const std::vector<std::string> arguments = program_arguments(argc, argv);
    const std::vector<const char*> pointers = argument_pointers(arguments);
    ProgramOptions options;
    std::string error;
    switch (parse_program_options(static_cast<int>(arguments.size()), pointers.data(), options, error)) {
        case ProgramAction::help:
            std::fputs(program_usage(), stdout);
            return 0;
        case ProgramAction::version:
            std::printf("taluvern %s\n", program_version());
            return 0;
        case ProgramAction::invalid:
            stderr_line(error);
            std::fputs(program_usage(), stderr);
            return usage_status;
        case ProgramAction::run:
            break;
    }
    // Before anything starts, so a missing file is all that happens.
    if (!options.music_file.empty() && !choose_music_file(options.music_file.c_str(), error)) {
        stderr_line(error);
        return 1;
    }
    display_choose(options.window_width, options.window_height, options.fullscreen);
    display_choose_detail(options.detail, options.detail_auto);
    // The pictures are made once, at the detail the window about to open takes.
    demo_detail = display_start_detail();
    if (options.mute) audio_output_mute();
    if (options.no_title) keyboard_skip_title();
    motion.choice = options.motion;

    // SIGINT, SIGTERM and SIGHUP (on Windows Ctrl+C, Ctrl+Break and a closed
    // console) are keys here, so the program still shuts down in order and
    // prints its credits; SDL must not take them over.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    keyboard_catch_signals();
    exit_in_order_install();
    // stdout is written one message at a time and flushed after each.
    const int status = run_sequence();
    SDL_Quit();
    return status;
}
