#pragma once
// The command line of taluvern.  With no options the demo runs as it always
// has: a window sized to the desktop, sound on the first device, talu.xm or
// the built-in song, the title first.
#include <string>

#include "flow/motion.h"
#include "system/command_line.h"  // usage_status

// Window sizes --window accepts, in pixels: the window's own minimum up to
// what any X server or compositor takes.
inline constexpr int min_window_width = 320;
inline constexpr int min_window_height = 240;
inline constexpr int max_window_side = 16384;

struct ProgramOptions {
    bool fullscreen = false;  // desktop fullscreen from the start (Alt+Enter leaves it)
    int window_width = 0;     // pixels; 0: the largest multiple of 320x240 that fits
    int window_height = 0;
    bool mute = false;       // no sound device is opened; the song never ends
    bool no_title = false;   // the title draws no frame, the fish starts at once
    std::string music_file;  // empty: talu.xm, else the built-in song
    // The detail factor K asked for (1..8): the demo drawn at 320K x 200K,
    // or less when the picture's area is too small for it.
    int detail = 1;
    bool detail_auto = false;  // --detail auto: the largest K that fits, chosen again as the window changes
    // original: each frame shows the last whole tick, 70 frames a second at
    // most; smooth: each frame at its own moment, as often as the display shows them.
    MotionChoice motion = MotionChoice::original;
};

enum class ProgramAction {
    run,
    help,     // print the usage on stdout, status 0
    version,  // print "taluvern VERSION" on stdout, status 0
    invalid,  // `error` says why: print it and the usage on stderr, status usage_status
};

// Reads argv[1..argc-1] (getopt_long; see read_command_line).
ProgramAction parse_program_options(int argc, const char* const* argv, ProgramOptions& options, std::string& error);

// The usage text, ending in a newline.
const char* program_usage();

// The project's version, as CMake has it ("1.0.0").
const char* program_version();
