/*
 * Runs one off-line take of the demo and writes its output, keeping all its state in the global
 * capture_run. capture_take opens the outputs with capture_start, sets the demo's detail and
 * motion choice, and calls run_sequence. The demo then calls back through the platform hooks: each
 * frame present reaches capture_present, each palette upload reaches capture_palette, and each key
 * check reaches capture_should_stop. capture_present writes the frame files, renders and writes
 * that frame's music, and then advances tick_count and the motion moment. Any failure goes through
 * fail, which sets stop_requested, so the demo's next key check ends the run. capture_finish then
 * closes or releases the outputs.
 */
#include "capture/capture_run.h"

#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "capture/frame_files.h"
#include "capture/frame_to_rgb.h"
#include "flow/frame_clock.h"
#include "flow/motion.h"
#include "flow/music.h"
#include "flow/run_sequence.h"
#include "raster/present.h"
#include "raster/raster_state.h"
#include "scene/tick_count.h"

// Value-initialized, so counters and flags start at zero; capture_reset replaces it with a fresh
// object for each take.
CaptureRun capture_run{};
// Zero means no signal; anything else is the signal number, kept until capture_reset.
std::atomic<int> capture_interrupt_signal{0};

namespace {

// The epoch of the steady clock means nothing on its own, so only differences of these values are
// used.
double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Setting stop_requested makes capture_should_stop return true, so the demo sees a key and ends
// the run in order. Later failures change nothing.
void fail(const std::string& error) {
    if (capture_run.failed) return;  // the first failure is the one to report
    capture_run.failed = true;
    capture_run.error = error;
    capture_run.stop_requested = true;
}

bool limited() { return capture_run.options.present_limit != unlimited_presents; }

// "1:05": minutes and seconds.
std::string clock_text(double seconds) {
    // Rounds to the nearest whole second and clamps negative values to zero; for example 65.4
    // becomes 65, shown as "1:05", and 59.6 becomes 60, shown as "1:00".
    const auto whole = static_cast<int64_t>(seconds < 0 ? 0 : seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 ":%02d", whole / 60, static_cast<int>(whole % 60));
    return text;
}

// The frames the run will write: the limit, or those of the song's length
// (the frame in which it ends included); 0 when neither is known.
int64_t expected_presents() {
    if (limited()) return capture_run.options.present_limit;
    const double seconds = music_song_seconds();
    // The negated test also rejects NaN, as well as zero and negative lengths.
    if (!(seconds > 0)) return 0;
    // For example, a 10-second song at 70 fps gives 700 + 1 = 701 frames, counting the frame in
    // which the song ends.
    return static_cast<int64_t>(seconds * capture_run.options.frame_rate) + 1;
}

// Only on a terminal, one line rewritten in place: a log file would fill
// with carriage returns.
void show_progress(bool last) {
    if (isatty(STDERR_FILENO) == 0) return;
    const double now = steady_seconds();
    // Lines are redrawn at most four times a second, but the last one is always drawn.
    if (!last && now - capture_run.last_progress_seconds < 0.25) return;
    capture_run.last_progress_seconds = now;
    const double elapsed = now - capture_run.start_seconds;
    const int64_t written = capture_run.presents;
    const int64_t total = capture_run.total_presents;
    std::string line = "\rtaluvern-capture: frame " + std::to_string(written);
    // Without a limit, the total comes from the song's length and is marked "about".
    if (total > 0) line += " of " + std::string(limited() ? "" : "about ") + std::to_string(total);
    line += ", " + clock_text(elapsed) + " elapsed";
    // The remaining time is the elapsed time scaled by remaining/written frames; for example, 100
    // of 400 frames in 20 s gives 20*300/100 = 60 s, shown as "1:00". The test written > 0
    // prevents a division by zero.
    if (total > 0 && written > 0 && written < total)
        line += ", about " + clock_text(elapsed * static_cast<double>(total - written) / written) + " left";
    // The trailing spaces cover what is left of a longer earlier line.
    line += "   ";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // This tells capture_finish to draw the final line and end it with a newline.
    capture_run.progress_shown = true;
}

// A run that only the song can end must have a song that ends.
bool check_song_ends() {
    if (limited()) return true;
    if (music_player.module == nullptr) {
        fail("there is no music to end the run; give --frames or --seconds");
        return false;
    }
    if (module_loops(*music_player.module)) {
        fail("the song never ends (it starts again at its restart position); give --frames or --seconds");
        return false;
    }
    return true;
}

// Outputs are written in the order raw, PNG, video, archive, and the first failure skips the rest.
// Raw files are the palette indices themselves; the others are converted through the current
// palette.
void write_frame(int64_t present) {
    const CaptureOptions& options = capture_run.options;
    std::string error;
    if (!options.raw_directory.empty() && !write_whole_file(frame_file_name(options.raw_directory, present, "raw"),
                                                            raster.visible_frame_buffer, raster.screen_size, error)) {
        fail(error);
        return;
    }
    if (!options.png_directory.empty()) {
        frame_to_rgb(raster.visible_frame_buffer, capture_run.palette, options.png_scale, capture_run.rgb.data(),
                     raster.detail);
        if (!write_png_file(frame_file_name(options.png_directory, present, "png"), capture_run.rgb.data(),
                            rgb_frame_width(options.png_scale), rgb_frame_height(options.png_scale), error)) {
            fail(error);
            return;
        }
    }
    if (!options.video_file.empty()) {
        // The video uses the same scale as --png, so both are the 4:3 size from rgb_frame_width
        // and rgb_frame_height.
        frame_to_pixels(raster.visible_frame_buffer, capture_run.palette, options.png_scale,
                        video_pixel_layout(capture_run.video.profile), capture_run.video_pixels.data(), raster.detail);
        if (!video_append_frame(capture_run.video, capture_run.video_pixels.data(), capture_run.video_pixels.size(),
                                error)) {
            fail(error);
            return;
        }
    }
    if (!options.archive_file.empty()) {
        // The archive keeps the screen's own size (320*detail by 200*detail), with no scale
        // factor.
        screen_to_pixels(raster.visible_frame_buffer, capture_run.palette, video_pixel_layout(VideoProfile::archival),
                         capture_run.archive_pixels.data(), raster.detail);
        if (!video_append_frame(capture_run.archive, capture_run.archive_pixels.data(),
                                capture_run.archive_pixels.size(), error))
            fail(error);
    }
}

void write_music(int64_t present) {
    const CaptureOptions& options = capture_run.options;
    // This is the sample count for this frame alone. The buffer needs two values per sample for
    // interleaved stereo, and the vector is reused for every frame.
    const int64_t count = samples_of_present(present, options.frame_rate);
    capture_run.samples.resize(static_cast<size_t>(count) * 2);
    // Always rendered, written or not: the song must move on and reach its end.
    music_render(capture_run.samples.data(), static_cast<size_t>(count));
    std::string error;
    if (!options.wav_file.empty() && !wav_append(capture_run.wav, capture_run.samples.data(), count, error)) {
        fail(error);
        return;
    }
    if (!options.video_file.empty() &&
        !video_append_sound(capture_run.video, capture_run.samples.data(), count, error)) {
        fail(error);
        return;
    }
    if (!options.archive_file.empty() &&
        !video_append_sound(capture_run.archive, capture_run.samples.data(), count, error))
        fail(error);
}

}  // namespace

// capture_reset first closes anything a previous take left open and restores defaults, so takes do
// not share state. Directories are made before any file is opened.
bool capture_start(const CaptureOptions& options, std::string& error) {
    capture_reset();
    capture_run.options = options;
    if (!options.raw_directory.empty() && !make_output_directory(options.raw_directory, error)) return false;
    if (!options.png_directory.empty() && !make_output_directory(options.png_directory, error)) return false;
    if (!options.png_directory.empty()) capture_run.rgb.resize(rgb_frame_size(options.png_scale));
    if (!options.wav_file.empty() && !wav_open(capture_run.wav, options.wav_file, capture_sample_rate, error))
        return false;
    if (!options.video_file.empty()) {
        const VideoProfile profile = video_profile_for(options.video_file);
        const int width = rgb_frame_width(options.png_scale);
        const int height = rgb_frame_height(options.png_scale);
        capture_run.video_pixels.resize(frame_size(width, height, video_pixel_layout(profile)));
        if (!video_open(capture_run.video, options.video_file, profile, width, height, options.frame_rate,
                        capture_sample_rate, error)) {
            std::string ignored;
            // Only the WAV can be open at this point, because the archive is opened later.
            wav_close(capture_run.wav, ignored);
            return false;
        }
    }
    if (!options.archive_file.empty()) {
        const int width = frame_width * options.detail;
        const int height = frame_height * options.detail;
        capture_run.archive_pixels.resize(frame_size(width, height, video_pixel_layout(VideoProfile::archival)));
        if (!video_open(capture_run.archive, options.archive_file, VideoProfile::archival, width, height,
                        options.frame_rate, capture_sample_rate, error)) {
            std::string ignored;
            wav_close(capture_run.wav, ignored);
            video_close(capture_run.video, false, ignored);
            return false;
        }
    }
    // Present 0 needs its moment before the demo draws its first frame.
    motion.moment = moment_of_present(0, options.frame_rate);
    capture_run.start_seconds = steady_seconds();
    capture_run.last_progress_seconds = capture_run.start_seconds;
    return true;
}

void capture_present() {
    if (capture_should_stop()) return;
    const int64_t present = capture_run.presents;
    if (present == 0) {
        // Checking at the first present means a song that never ends stops the run before any file
        // is written.
        if (!check_song_ends()) return;
        capture_run.total_presents = expected_presents();
    }

    // The order frame, then music, then ticks is the clock rule in capture_run.h; each step runs
    // only if the one before succeeded.
    write_frame(present);
    if (capture_run.failed) return;
    write_music(present);
    if (capture_run.failed) return;
    tick_count.fetch_add(ticks_after_present(present, capture_run.options.frame_rate));
    capture_run.presents = present + 1;
    // The next frame's moment is taken from the new count, so smooth motion follows the frame
    // number rather than whole ticks.
    motion.moment = moment_of_present(capture_run.presents, capture_run.options.frame_rate);
    // For example, with a limit of 175, writing present 174 sets presents to 175 and requests the
    // stop, so the demo's next key check ends the run.
    if (limited() && capture_run.presents >= capture_run.options.present_limit) capture_run.stop_requested = true;
    show_progress(false);
}

void capture_palette(const uint8_t* palette) {
    // Only frames presented after this call use the new palette.
    std::memcpy(capture_run.palette, palette, sizeof capture_run.palette);
    const std::string& directory = capture_run.options.raw_directory;
    std::string error;
    // The file is rewritten on every upload, so it ends up holding the last palette used.
    if (!directory.empty() &&
        !write_whole_file(directory + "/palette.raw", capture_run.palette, sizeof capture_run.palette, error))
        fail(error);
}

bool capture_should_stop() {
    // A signal is turned into a stop request that cannot be undone, so the run stops even if the
    // signal value were cleared later.
    if (capture_interrupt_signal != 0) capture_run.stop_requested = true;
    return capture_run.stop_requested;
}

bool capture_finish(bool complete, std::string& error) {
    if (capture_run.progress_shown) {
        show_progress(true);
        std::fputc('\n', stderr);
        capture_run.progress_shown = false;
    }
    bool ok = true;
    std::string failure;
    // wav_close is always called. The error keeps only the first failure, and once one close has
    // failed, the videos after it are only released, not completed.
    if (!wav_close(capture_run.wav, failure) && ok) {
        error = failure;
        ok = false;
    }
    if (!video_close(capture_run.video, complete && ok, failure) && ok) {
        error = failure;
        ok = false;
    }
    if (!video_close(capture_run.archive, complete && ok, failure) && ok) {
        error = failure;
        ok = false;
    }
    return ok;
}

// demo_detail and motion are set only after every output has opened, and are put back afterwards
// so the next take starts from the defaults.
bool capture_take(const CaptureOptions& options, std::string& error) {
    if (!capture_start(options, error)) return false;
    demo_detail = options.detail;
    motion.choice = options.motion;
    run_sequence();
    motion = MotionState{};
    demo_detail = 1;
    const bool failed = capture_run.failed;
    std::string finish_error;
    const bool finished = capture_finish(!failed, finish_error);
    // A failure during the run is reported in preference to one from finishing, and in that case
    // the videos were only released.
    if (failed) {
        error = capture_run.error;
        return false;
    }
    if (!finished) {
        error = finish_error;
        return false;
    }
    return true;
}

// Closing first with complete false releases any outputs a take left open, before their writers
// are replaced with fresh ones.
void capture_reset() {
    std::string ignored;
    capture_finish(false, ignored);
    capture_run = CaptureRun{};
    capture_run.options = default_capture_options();
    capture_interrupt_signal = 0;
}
