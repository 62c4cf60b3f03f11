/*
 * Reads the capture's command line into a CaptureOptions, starting from default_capture_options
 * and handing each option to a callback run by read_command_line. Plain values are checked and
 * stored as they arrive; --seconds is only remembered and turned into a frame limit after all
 * options are read, because it depends on the final --fps. After reading, checks that combine
 * options run: --frames and --seconds together are rejected, the PNG scale follows --detail unless
 * --scale was given, and at least one output must be named.
 */
#include "capture/capture_options.h"

#include <cstring>
#include <utility>

#include "raster/raster_state.h"
#include "system/command_line.h"

namespace {

// Seconds as a plain decimal ("90", "2.5"), turned into presents exactly:
// floor(seconds x frame_rate) with no binary rounding of the fraction.
bool parse_seconds(const std::string& text, int frame_rate, int64_t& presents) {
    // Whole and fractional digits are kept as separate integers, so the fraction never passes
    // through floating point.
    int64_t whole = 0;
    int64_t fraction = 0;
    int64_t fraction_scale = 1;
    bool in_fraction = false;
    int digits = 0;
    for (char c : text) {
        // Only the first '.' starts the fraction; a second one falls through to the digit test and
        // fails, so "1.2.3" is rejected.
        if (c == '.' && !in_fraction) {
            in_fraction = true;
            continue;
        }
        if (c < '0' || c > '9') return false;
        // Fifteen digits in all keep fraction_scale at most 10^15, so fraction * frame_rate stays
        // below 10^18 when frame_rate is at most 1000.
        if (++digits > 15) return false;
        if (in_fraction) {
            fraction = fraction * 10 + (c - '0');
            fraction_scale *= 10;
        } else {
            whole = whole * 10 + (c - '0');
        }
    }
    // A text with no digits, such as "" or ".", is rejected.
    if (digits == 0) return false;
    // whole < 10^15 could overflow times frame_rate; max_presents bounds it first.
    if (whole > max_presents) return false;
    // The fraction part is rounded down by integer division; for example "2.5" at 70 fps gives
    // 2*70 + 5*70/10 = 140 + 35 = 175 presents.
    const int64_t result = whole * frame_rate + fraction * frame_rate / fraction_scale;
    // A very short time can round down to nothing; for example "0.01" at 70 fps gives 70/100 = 0
    // and is rejected.
    if (result < 1 || result > max_presents) return false;
    presents = result;
    return true;
}

// Scans the table up to its all-null end entry and returns the long name for a code, or "?" if no
// entry has it; it is used only to build error messages.
const char* option_name(const option* long_options, int code) {
    for (const option* o = long_options; o->name != nullptr; ++o)
        if (o->val == code) return o->name;
    return "?";
}

}  // namespace

// The string members start empty, so by default no output is set; parse_capture_options rejects
// that state unless an output option is given.
CaptureOptions default_capture_options() {
    CaptureOptions options{};
    options.frame_rate = default_frame_rate;
    options.present_limit = unlimited_presents;
    options.no_title = false;
    options.png_scale = default_png_scale;
    options.detail = 1;
    options.motion = MotionChoice::original;
    return options;
}

OptionsResult parse_capture_options(int argc, const char* const* argv, CaptureOptions& options, std::string& error) {
    options = default_capture_options();
    // The codes start at 256, so they can never clash with a short option letter such as 'h'.
    enum Code { fps = 256, frames, seconds, raw, png, scale, wav, video, music, no_title, archive, detail, motion };
    static const option long_options[] = {
        {"help", no_argument, nullptr, 'h'},
        {"fps", required_argument, nullptr, fps},
        {"frames", required_argument, nullptr, frames},
        {"seconds", required_argument, nullptr, seconds},
        {"raw", required_argument, nullptr, raw},
        {"png", required_argument, nullptr, png},
        {"scale", required_argument, nullptr, scale},
        {"detail", required_argument, nullptr, detail},
        {"motion", required_argument, nullptr, motion},
        {"wav", required_argument, nullptr, wav},
        {"video", required_argument, nullptr, video},
        {"music", required_argument, nullptr, music},
        {"archive", required_argument, nullptr, archive},
        {"no-title", no_argument, nullptr, no_title},
        {nullptr, 0, nullptr, 0},
    };
    bool help = false;
    bool have_frames = false;
    std::string seconds_text;  // applied at the end: it needs the final --fps
    bool have_seconds = false;
    bool have_scale = false;

    // The callback returns an empty string to accept a value and a message to reject it. A
    // repeated option simply overwrites the earlier value.
    error = read_command_line(argc, argv, "h", long_options, [&](int code, const char* text) -> std::string {
        const std::string value = text != nullptr ? text : "";
        int64_t number = 0;
        switch (code) {
            case 'h':
                help = true;
                return "";
            case no_title:
                options.no_title = true;
                return "";
            case fps:
                if (!parse_count(value, max_frame_rate, number))
                    return "--fps needs a whole number from 1 to " + std::to_string(max_frame_rate) + ", not '" +
                           printable(value) + "'";
                options.frame_rate = static_cast<int>(number);
                return "";
            case frames:
                // --frames writes straight into present_limit, replacing unlimited_presents.
                if (!parse_count(value, max_presents, options.present_limit))
                    return "--frames needs a whole number from 1 to " + std::to_string(max_presents) + ", not '" +
                           printable(value) + "'";
                have_frames = true;
                return "";
            case seconds:
                // Only the text is stored here; see parse_seconds for how it becomes a count.
                seconds_text = value;
                have_seconds = true;
                return "";
            case scale:
                if (!parse_count(value, max_png_scale, number))
                    return "--scale needs a whole number from 1 to " + std::to_string(max_png_scale) + ", not '" +
                           printable(value) + "'";
                options.png_scale = static_cast<int>(number);
                have_scale = true;
                return "";
            case detail:
                if (!parse_count(value, max_raster_detail, number))
                    return "--detail needs a whole number from 1 to " + std::to_string(max_raster_detail) + ", not '" +
                           printable(value) + "'";
                options.detail = static_cast<int>(number);
                return "";
            case motion:
                if (value == "smooth") {
                    options.motion = MotionChoice::smooth;
                } else if (value == "original") {
                    options.motion = MotionChoice::original;
                } else {
                    return "--motion needs smooth or original, not '" + printable(value) + "'";
                }
                return "";
            default:
                break;
        }
        // Member pointers let one loop handle every option that takes a path. The code is matched
        // against the table, and the value is stored in the field that goes with it.
        static const std::pair<int, std::string CaptureOptions::*> files[] = {
            {raw, &CaptureOptions::raw_directory},    {png, &CaptureOptions::png_directory},
            {wav, &CaptureOptions::wav_file},         {video, &CaptureOptions::video_file},
            {archive, &CaptureOptions::archive_file}, {music, &CaptureOptions::music_file}};
        for (const auto& [file_code, field] : files) {
            if (file_code != code) continue;
            // For example, "--png=" gives "--png needs a non-empty value".
            if (value.empty()) return std::string("--") + option_name(long_options, code) + " needs a non-empty value";
            options.*field = value;
        }
        return "";
    });
    // --help wins over anything after it; what stands before it must be readable.
    if (help) return OptionsResult::help;
    if (!error.empty()) return OptionsResult::invalid;

    // The two flags are compared rather than present_limit, because --frames would otherwise be
    // silently replaced by --seconds.
    if (have_frames && have_seconds) {
        error = "give --frames or --seconds, not both";
        return OptionsResult::invalid;
    }
    // The conversion uses the final frame rate, so "--seconds 2 --fps 60" gives 120 frames
    // whatever the order of the options.
    if (have_seconds && !parse_seconds(seconds_text, options.frame_rate, options.present_limit)) {
        error = "--seconds needs a positive number of seconds (such as 90 or 2.5) giving 1 to " +
                std::to_string(max_presents) + " frames, not '" + printable(seconds_text) + "'";
        return OptionsResult::invalid;
    }
    // Without --scale the pictures are at least as fine as the screens.
    if (!have_scale && options.detail > options.png_scale) options.png_scale = options.detail;
    // --music is not counted as an output, because it only changes what is played.
    if (options.raw_directory.empty() && options.png_directory.empty() && options.wav_file.empty() &&
        options.video_file.empty() && options.archive_file.empty()) {
        error = "nothing to write: give at least one of --raw, --png, --wav, --video, --archive";
        return OptionsResult::invalid;
    }
    return OptionsResult::ok;
}

// Returns a string literal, so the caller neither frees it nor has to keep a copy.
const char* capture_usage() {
    return "Usage: taluvern-capture [options] (at least one of --raw, --png, --wav, --video, --archive)\n"
           "Runs the demo off-line on a virtual clock and writes every frame and its sound.\n"
           "\n"
           "  --fps F        frames per second of the virtual clock (default 70)\n"
           "  --frames N     stop after N frames, title frames included\n"
           "  --seconds S    stop after S x F frames (S may have a fraction: 2.5)\n"
           "                 (default: run until the song ends)\n"
           "  --no-title     skip the title's frames, as if a key ended it at once\n"
           "  --detail D     draw the demo at D times its detail, 1 to 8 (default 1, the\n"
           "                 original 320x200): 320D x 200D screens, the same demo\n"
           "  --motion M     original (default): each frame shows the last whole tick of\n"
           "                 the 64 Hz clock, as the demo always did; smooth: frame n is\n"
           "                 drawn at its own moment, 64 n / F ticks, the fish and the\n"
           "                 waves placed between two ticks (the same swim at every F)\n"
           "  --raw DIR      DIR/screen_NNNNN.raw per frame (320D x 200D palette indices)\n"
           "                 and DIR/palette.raw (256 x red, green, blue, 0..63)\n"
           "  --png DIR      DIR/screen_NNNNN.png per frame, 4:3 (320K x 240K pixels)\n"
           "  --scale K      size factor K for --png and --video, 1 to 16 (default 3,\n"
           "                 or D when --detail D is larger)\n"
           "  --wav FILE     the music of the frames written, 44100 Hz 16-bit stereo\n"
           "  --video FILE   a video with sound through ffmpeg (must be on the PATH):\n"
           "                 .mp4/.mov/.m4v: H.264 and AAC, high quality;\n"
           "                 other names (.mkv): lossless FFV1 and FLAC\n"
           "  --archive FILE the screens themselves (320D x 200D), lossless (FFV1 and\n"
           "                 FLAC in Matroska), pixels 5:6 so that players show 4:3\n"
           "  --music FILE   play this XM module instead of talu.xm\n"
           "  --help         show this text\n";
}
