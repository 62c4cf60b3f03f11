/*
 * Turns taluvern's command line into ProgramOptions and a ProgramAction, and supplies the usage
 * and version text that main prints. parse_program_options hands each option that
 * read_command_line finds to one lambda. The lambda sets a field, or returns an error line that
 * ends the reading. The window size and the detail level have their own checks, which write their
 * outputs only when the whole value is valid. Help and version are only recorded while reading,
 * and they decide the result once the loop ends.
 */
#include "sdl/options.h"

#include <cstdlib>

#include "raster/raster_state.h"

#ifndef TALUVERN_VERSION
#error "TALUVERN_VERSION must come from the build (the project's version)"
#endif

namespace {

// "WxH": two whole numbers of decimal digits joined by 'x', in range.
bool parse_window_size(const std::string& text, int& width, int& height) {
    // The first 'x' splits the text, so "960x720" gives "960" and "720"; with a second 'x', as in
    // "1x2x3", the second part holds an 'x' and fails the digit check.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const std::string parts[2] = {text.substr(0, x), text.substr(x + 1)};
    long values[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        // At most five digits keeps strtol far below any overflow, since 99999 easily fits a long;
        // the real limits are checked below.
        if (parts[i].empty() || parts[i].size() > 5) return false;
        for (char c : parts[i])
            if (c < '0' || c > '9') return false;
        values[i] = std::strtol(parts[i].c_str(), nullptr, 10);
    }
    // For example, "300x240" fails here because 300 is below 320, and "320x20000" fails on the
    // height below.
    if (values[0] < min_window_width || values[0] > max_window_side) return false;
    if (values[1] < min_window_height || values[1] > max_window_side) return false;
    // Both sizes are written only after both pass, so a rejected value leaves the defaults of 0 in
    // place.
    width = static_cast<int>(values[0]);
    height = static_cast<int>(values[1]);
    return true;
}

// --detail: "auto" or a whole number of decimal digits from 1 to 8.
bool parse_detail(const std::string& text, int& detail, bool& automatic) {
    // Auto starts at the highest detail; the flag tells the display to choose again as the window
    // changes.
    if (text == "auto") {
        detail = max_raster_detail;
        automatic = true;
        return true;
    }
    int64_t value = 0;
    // parse_count rejects "0", signs, spaces and anything above max_raster_detail, such as "9".
    if (!parse_count(text, max_raster_detail, value)) return false;
    detail = static_cast<int>(value);
    automatic = false;
    return true;
}

}  // namespace

ProgramAction parse_program_options(int argc, const char* const* argv, ProgramOptions& options, std::string& error) {
    // Reset first, so fields from an earlier call never carry over.
    options = ProgramOptions{};
    // The codes start at 256, so they cannot clash with the short option letters, which are all
    // below 256.
    enum Code { version = 256, music, no_title, detail, motion };
    // Each entry's val is the code handed to the lambda; the all-zero entry ends the table for
    // read_command_line.
    static const option long_options[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, version},
        {"fullscreen", no_argument, nullptr, 'f'},
        {"window", required_argument, nullptr, 'w'},
        {"mute", no_argument, nullptr, 'm'},
        {"music", required_argument, nullptr, music},
        {"no-title", no_argument, nullptr, no_title},
        {"detail", required_argument, nullptr, detail},
        {"motion", required_argument, nullptr, motion},
        {nullptr, 0, nullptr, 0},
    };
    ProgramAction action = ProgramAction::run;
    // In "hfw:m" only -w takes a value; a non-empty return stops the reading and becomes `error`.
    error = read_command_line(argc, argv, "hfw:m", long_options, [&](int code, const char* text) -> std::string {
        // Options without a value arrive with a null text, which becomes "" here.
        const std::string value = text != nullptr ? text : "";
        switch (code) {
            case 'h':
                // Only the first of --help and --version counts, so "--version --help" prints the
                // version.
                if (action == ProgramAction::run) action = ProgramAction::help;
                break;
            case version:
                if (action == ProgramAction::run) action = ProgramAction::version;
                break;
            case 'f':
                options.fullscreen = true;
                break;
            case 'w':
                if (!parse_window_size(value, options.window_width, options.window_height))
                    return "--window needs WIDTHxHEIGHT in pixels, from " + std::to_string(min_window_width) + "x" +
                           std::to_string(min_window_height) + " to " + std::to_string(max_window_side) + "x" +
                           std::to_string(max_window_side) + ", not '" + printable(value) + "'";
                break;
            case 'm':
                options.mute = true;
                break;
            case music:
                if (value.empty()) return "--music needs a non-empty value";
                options.music_file = value;
                break;
            case no_title:
                options.no_title = true;
                break;
            case detail:
                if (!parse_detail(value, options.detail, options.detail_auto))
                    return "--detail needs a whole number from 1 to " + std::to_string(max_raster_detail) +
                           " or 'auto', not '" + printable(value) + "'";
                break;
            case motion:
                if (value == "smooth")
                    options.motion = MotionChoice::smooth;
                else if (value == "original")
                    options.motion = MotionChoice::original;
                else
                    return "--motion needs smooth or original, not '" + printable(value) + "'";
                break;
            // getopt_long's '?' and ':' never reach the lambda; read_command_line turns them into
            // errors itself.
            default:
                break;
        }
        return "";
    });
    // --help and --version win over anything after them; what stands before
    // them must be readable (the reading stops at the first error).
    if (action != ProgramAction::run) return action;
    // A command line that reads cleanly runs the demo.
    return error.empty() ? ProgramAction::run : ProgramAction::invalid;
}

// The limits in this text (320x240, 1 to 8) are written out by hand, while the error messages
// build theirs from the constants.
const char* program_usage() {
    return "Usage: taluvern [options]\n"
           "Runs the TALU VERN demo in a window with its music.  Any key ends it;\n"
           "\"s\" ends it and saves the last frame as taluvern.tga in the current folder;\n"
           "Alt+Enter switches fullscreen on and off.\n"
           "\n"
           "  -f, --fullscreen   start in fullscreen\n"
           "  -w, --window WxH   window size in pixels (320x240 and up); the picture\n"
           "                     stays 4:3 inside (default: 960x720 or what fits)\n"
           "  -m, --mute         open no sound device (the song then never ends)\n"
           "      --music FILE   play this XM module instead of talu.xm\n"
           "      --no-title     skip the title and start with the fish\n"
           "      --detail K     draw the demo at K times its detail, 1 to 8 (default 1,\n"
           "                     the original 320x200): 320K x 200K pixels, the same\n"
           "                     demo finer; less when the window is too small for it\n"
           "      --detail auto  the finest detail the window shows, chosen again\n"
           "                     when the window is resized or goes fullscreen\n"
           "      --motion M     original (default): each frame shows the last whole\n"
           "                     tick of the 64 Hz clock, 70 frames a second at most,\n"
           "                     as the demo always did; smooth: each frame drawn at\n"
           "                     its own moment between two ticks, as often as the\n"
           "                     display shows them (the same swim on every screen)\n"
           "  -h, --help         show this text\n"
           "      --version      show the version\n";
}

// The #error above makes sure the build always defines TALUVERN_VERSION.
const char* program_version() { return TALUVERN_VERSION; }
