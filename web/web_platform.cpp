// The machine as the page gives it: a canvas, key events, Web Audio and the
// browser's clock (real time), or the virtual clock of the capture, frame
// by frame (deterministic mode).  The display never waits here: each present
// ends a step of the run, and the page calls the next one when what
// web_run.wait names has come.
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "flow/detail_change.h"
#include "flow/frame_clock.h"
#include "flow/motion.h"
#include "flow/music.h"
#include "flow/platform.h"
#include "raster/present.h"
#include "scene/tick_count.h"
#include "web/page_bridge.h"
#include "web/web_run.h"

WebRun web_run{};

namespace {

// At most one present per refresh of the original display mode, as the
// native window keeps: the fish's per-frame steering assumes it.
constexpr double frame_period_ms = 1000.0 / display_refresh_rate;
// A present waits for at least one animation frame of the browser, and for
// more until its deadline is at most this far off (the page waits).
constexpr double frame_slack_ms = 2.0;
// After a longer stall (a debugger, a frozen tab) the lost ticks are
// dropped instead of being counted in one burst, as the native tick does.
constexpr int64_t largest_catch_up_ticks = ticks_per_second;
// Music queued ahead of the output: covers a late frame or two.
constexpr double audio_lead_seconds = 0.2;
constexpr int audio_chunk_frames = 4096;  // per queued buffer: fewer, larger buffers cost the page less

uint32_t colours[256];  // RGBA (red in the lowest byte) of the uploaded palette
std::vector<int16_t> music_chunk;
std::vector<float> music_left;  // real time: the chunk's channels as Web Audio takes them
std::vector<float> music_right;

double now_ms() { return emscripten_get_now(); }

bool deterministic() { return web_run.options.frame_rate > 0; }

bool limit_reached() {
    return web_run.options.present_limit != web_unlimited_presents && web_run.presents >= web_run.options.present_limit;
}

// The page looks the colours up itself (on the graphics card where it can).
void show_picture(bool present) {
    page_show_picture(raster.visible_frame_buffer, colours, present ? 1 : 0, raster.screen_width, raster.screen_height);
}

// Real time: the ticks that fell due since the last call.
void count_ticks() {
    const int64_t due =
        static_cast<int64_t>(std::floor((page_visible_time_ms() - web_run.tick_origin_ms) * ticks_per_second / 1000.0));
    if (due - web_run.ticks_counted > largest_catch_up_ticks)
        web_run.tick_origin_ms += static_cast<double>(due - web_run.ticks_counted) * 1000.0 / ticks_per_second;
    else
        while (web_run.ticks_counted < due) {
            ++web_run.ticks_counted;
            tick_count.fetch_add(1);
            music_queue_top_up();
        }
}

// Real time, right after count_ticks: the moment of the frame to come, now
// on the page's clock, in ticks since the run's clock started (tick_count
// and the part of a tick since its last tick fell due); never before the
// last frame's.
void take_moment() {
    const double ticks = (page_visible_time_ms() - web_run.tick_origin_ms) * ticks_per_second / 1000.0;
    const Moment now = moment_in_tick(tick_count.load(), ticks - static_cast<double>(web_run.ticks_counted));
    motion.moment = moment_no_earlier(motion.moment, now);
}

// Real time: keeps the output's queue filled a little ahead of what it plays.
void queue_music() {
    if (!web_run.audio_open) return;
    double queued = page_audio_queued_seconds();
    music_chunk.resize(2 * audio_chunk_frames);
    music_left.resize(audio_chunk_frames);
    music_right.resize(audio_chunk_frames);
    while (queued < audio_lead_seconds) {
        const size_t count = music_render(music_chunk.data(), audio_chunk_frames);
        if (count == 0) return;  // the song has ended
        // Web Audio's samples, -1 to 1, a channel each: the page copies them as they are.
        for (size_t i = 0; i < count; ++i) {
            music_left[i] = static_cast<float>(music_chunk[2 * i]) / 32768.0f;
            music_right[i] = static_cast<float>(music_chunk[2 * i + 1]) / 32768.0f;
        }
        page_audio_queue(music_left.data(), music_right.data(), static_cast<int>(count));
        queued += static_cast<double>(count) / web_run.audio_rate;
    }
}

// Deterministic: present n captured, its music rendered, then the clock moved,
// in the capture's order.
void capture_present() {
    const int64_t present = web_run.presents;
    page_record_frame(raster.visible_frame_buffer, static_cast<int>(raster.screen_size), static_cast<int>(present));
    const int64_t samples = samples_of_present(present, web_run.options.frame_rate);
    music_chunk.resize(static_cast<size_t>(2 * samples));
    // Always rendered: the song must move on and reach its end.
    music_render(music_chunk.data(), static_cast<size_t>(samples));
    page_record_music(music_chunk.data(), static_cast<int>(samples));
    tick_count.fetch_add(ticks_after_present(present, web_run.options.frame_rate));
    web_run.presents = present + 1;
    motion.moment = moment_of_present(web_run.presents, web_run.options.frame_rate);
}

// A detail the page asked for, between this present and the next frame.
void change_detail_if_asked() {
    const int detail = web_run.requested_detail;
    if (detail == 0) return;
    web_run.requested_detail = 0;
    page_detail_changed(detail, change_demo_detail(detail) ? 1 : 0);
}

// The same for a motion the page asked for.
void change_motion_if_asked() {
    const int asked = web_run.requested_motion;
    if (asked == 0) return;
    web_run.requested_motion = 0;
    change_demo_motion(asked == 2 ? MotionChoice::smooth : MotionChoice::original);
    page_motion_changed(motion.choice == MotionChoice::smooth ? 1 : 0);
}

}  // namespace

void clock_tick_install() {
    tick_count.store(0);
    web_run.ticks_counted = 0;
    // The first frame's moment, in both modes: moment_of_present(0).
    motion.moment = Moment{0, 0.0};
    if (deterministic()) return;  // the clock moves only between presents
    // As the native tick, back with two ticks counted: here without waiting
    // for them, as if the clock had started two ticks ago.
    web_run.tick_origin_ms = page_visible_time_ms() - 2 * 1000.0 / ticks_per_second;
    while (web_run.ticks_counted < 2) {
        ++web_run.ticks_counted;
        tick_count.fetch_add(1);
        music_queue_top_up();
    }
}

void clock_tick_remove() {}

void display_open() {
    std::fill(std::begin(colours), std::end(colours), 0xFF000000u);
    page_set_graphics_mode(1);
    web_run.next_frame_ms = page_visible_time_ms();
    if (!deterministic()) queue_music();  // the song has begun during the preparation
    web_run.costs.music_done_ms = now_ms();
}

void display_close() { page_set_graphics_mode(0); }

void display_set_palette(const uint8_t* palette) {
    for (int i = 0; i < 256; ++i) {
        uint32_t rgba = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = palette[3 * i + c] & 63u;
            rgba |= ((v << 2) | (v >> 4)) << (8 * c);  // 63 -> 255
        }
        colours[i] = rgba;
    }
    if (deterministic()) page_record_palette(palette);
    show_picture(false);  // the picture on the screen changes colour at once
}

void display_frame_presented() {
    if (deterministic()) {
        web_run.wait = WebWait::nothing;
        if (limit_reached()) return;  // past the end: neither shown nor counted, as in the capture
        show_picture(true);
        capture_present();
        change_detail_if_asked();
        change_motion_if_asked();
        if (web_run.options.hold_after != web_unlimited_presents && web_run.presents == web_run.options.hold_after)
            web_run.wait = WebWait::key;
        return;
    }
    const double entered = now_ms();
    web_run.costs.scene_ms += entered - web_run.costs.music_done_ms;
    show_picture(true);
    const double shown = now_ms();
    web_run.costs.show_ms += shown - entered;
    change_detail_if_asked();
    change_motion_if_asked();
    ++web_run.presents;
    const double now = page_visible_time_ms();
    if (motion.choice == MotionChoice::smooth) {
        web_run.next_frame_ms = now;  // smooth: a frame in every animation frame
    } else {
        web_run.next_frame_ms += frame_period_ms;
        if (web_run.next_frame_ms < now - frame_period_ms) web_run.next_frame_ms = now;  // far behind: start afresh
    }
    web_run.wait = WebWait::deadline;
}

void web_resume_after_deadline() {
    const double resumed = now_ms();
    count_ticks();
    take_moment();
    queue_music();
    web_run.costs.music_done_ms = now_ms();
    web_run.costs.music_ms += web_run.costs.music_done_ms - resumed;
    ++web_run.costs.presents;
}

extern "C" EMSCRIPTEN_KEEPALIVE double web_step_due_ms() { return web_run.next_frame_ms - frame_slack_ms; }

bool key_waiting() {
    // As the capture's --no-title: a key at the title's first check only.
    if (web_run.options.no_title && web_run.presents == 0) return true;
    if (deterministic() && limit_reached()) return true;
    return page_peek_key() >= 0;
}

int read_key() {
    const int key = page_peek_key();
    if (key >= 0) {
        page_drop_key();
        return key;
    }
    return web_stop_key;  // the deterministic mode's limit
}

bool audio_output_open(int sample_rate) {
    if (deterministic()) {
        web_run.audio_open = true;  // rendered frame by frame, recorded, not played
        return true;
    }
    web_run.audio_open = page_audio_open(sample_rate) != 0;
    web_run.audio_rate = sample_rate;
    return web_run.audio_open;
}

void audio_output_close() {
    if (web_run.audio_open && !deterministic()) page_audio_close();
    web_run.audio_open = false;
}

void console_print(const char* text) { page_console_print(text); }

void platform_exit(int status) {
    music_shutdown();
    display_close();
    page_exit(status);
    emscripten_force_exit(status);
    __builtin_unreachable();
}
