#pragma once
// The command line of taluvern-capture.
#include <cstdint>
#include <string>

#include "flow/motion.h"          // MotionChoice
#include "flow/platform.h"        // display_refresh_rate
#include "system/command_line.h"  // usage_status

inline constexpr int default_frame_rate = display_refresh_rate;
inline constexpr int max_frame_rate = 1000;
inline constexpr int default_png_scale = 3;  // 960x720, the window's own size
inline constexpr int max_png_scale = 16;
// No limit: the run goes on until the song ends.
inline constexpr int64_t unlimited_presents = -1;
// Larger counts would take years to write; the limit keeps every product in
// the frame and sample arithmetic far inside int64.
inline constexpr int64_t max_presents = 1000000000;

struct CaptureOptions {
    int frame_rate;             // presents per second of the virtual clock
    int64_t present_limit;      // presents in all (title frames included), or unlimited_presents
    bool no_title;              // the title starts but draws no frame
    std::string raw_directory;  // empty: no raw frames
    std::string png_directory;  // empty: no PNG frames
    int png_scale;              // each original pixel scale wide, 1.2 x scale tall
    int detail;                 // the demo drawn at 320 x detail by 200 x detail (1..8)
    MotionChoice motion;        // smooth: frame n drawn at 64 n / frame_rate ticks
    std::string wav_file;       // empty: no WAV
    std::string video_file;     // empty: no video
    std::string archive_file;   // empty: no archival video of the screens (320x200 at detail 1)
    std::string music_file;     // empty: the program's own choice
};

enum class OptionsResult {
    ok,
    help,     // --help: print the usage, status 0
    invalid,  // `error` says why: print it and the usage, status 2
};

CaptureOptions default_capture_options();

// Reads argv[1..argc-1] with read_command_line (getopt_long): options take
// their value as the next argument or after '=' (--fps=60), and a unique
// abbreviation stands for the whole name.  On `invalid`, `options` is unspecified.
OptionsResult parse_capture_options(int argc, const char* const* argv, CaptureOptions& options, std::string& error);

// The usage text, ending in a newline.
const char* capture_usage();
