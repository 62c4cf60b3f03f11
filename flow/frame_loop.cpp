#include "flow/frame_loop.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "assets/packed_image.h"
#include "assets/palette.h"
#include "assets/pictures.h"
#include "flow/motion.h"
#include "flow/music.h"
#include "flow/platform.h"
#include "flow/screenshot.h"
#include "flow/title.h"
#include "raster/present.h"
#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/mesh.h"
#include "scene/render.h"
#include "scene/tick_count.h"
#include "scene/waves.h"
#include "system/command_line.h"
#include "system/stderr_line.h"

namespace {

// Where "s" put the picture: the screenshot's name in the current folder,
// as a full path (the bare name if the folder cannot be found out).
std::string screenshot_full_path() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) return screenshot_file_name;
    // UTF-8 on every platform (on Windows string() would give the ANSI code
    // page, which cannot spell every folder).
    const std::u8string name = (folder / screenshot_file_name).u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace

AnimationProgress animation_progress{};

void animation_begin() {
    scene_init();
    display_set_palette(assets.demo_palette);
    animation_progress = AnimationProgress{AnimationPart::title, false};
    title_begin();
}

bool animation_step() {
    AnimationProgress& animation = animation_progress;
    if (animation.part == AnimationPart::title) {
        if (title_step()) return true;
        animation.part = AnimationPart::frames;  // its first frame follows at once
        if (motion.choice == MotionChoice::smooth) motion_begin(animation_start_tick(motion.moment));
    }
    if (animation.presented) {
        // Stays false when no song plays: only a key ends such a run.
        const bool song_ended = music_song_ended();
        if (key_waiting()) return false;
        if (song_ended) return false;
    }
    if (motion.choice == MotionChoice::smooth)
        animation_frame_at(motion.moment);
    else
        animation_frame();
    display_frame_presented();
    animation.presented = true;
    return true;
}

int32_t animation_start_tick(Moment m) {
    // The title's last line runs out at 2 m = 1055 x its line count.
    constexpr int32_t title_end_tick = (title_line_count * title_phase_start + 1) / 2;
    if (title_at(m).line >= title_line_count) return title_end_tick;
    return first_tick_from(m);
}

void change_demo_motion(MotionChoice choice) {
    if (choice == motion.choice) return;
    motion.choice = choice;
    if (animation_progress.part == AnimationPart::title) {
        // The smooth title keeps no progress of its own: the original's
        // takes the line and phase of the tick it goes on from.
        if (choice == MotionChoice::original) {
            const int32_t tick = tick_count.load();
            const TitleMoment at = title_at({tick, 0.0});
            title_progress.line = title_line_of(at);
            title_progress.phase = title_phase(tick);
        }
        return;
    }
    const Moment m = motion.moment;
    if (choice == MotionChoice::smooth)
        motion_begin(first_tick_from(m));
    else
        motion_end(tick_count.load());
}

void animation_end() {
    if (!key_waiting()) return;  // the song ended
    const int key = read_key();
    if ((key | 0x20) == 0x73) {  // "s" or "S"
        save_screenshot();       // returns only when the picture was written
        // On stderr: stdout stays the demo's own console text.
        stderr_line("saved the picture as " + printable(screenshot_full_path()));
    }
}

void run_animation() {
    animation_begin();
    while (animation_step()) {
    }
    animation_end();
}
