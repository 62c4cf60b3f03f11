/*
 * Implements the platform calls on the global fake. Each call logs its name in fake.calls, and the
 * display and audio calls record what they were given. display_frame_presented is the only place
 * time moves: it counts the frame, adds ticks_per_frame to tick_count, pulls music if asked, then
 * runs the test's hook. A key becomes readable once frames_presented reaches its frame. read_key
 * and platform_exit throw FakeExit instead of blocking or exiting, so every run unwinds back to
 * the test.
 */
#include "fake_platform.h"

#include <cstring>

#include "scene/scene_state.h"
#include "scene/tick_count.h"
#include "flow/music.h"
#include "flow/platform.h"

FakePlatform fake;

void fake_reset() {
    music_reset();
    fake = FakePlatform{};
    tick_count = 0;
    scene_reset();
}

void clock_tick_install() {
    fake.calls.push_back("clock_tick_install");
    tick_count = 2;
}

void clock_tick_remove() { fake.calls.push_back("clock_tick_remove"); }

void display_open() {
    fake.calls.push_back("display_open");
    fake.display_is_open = true;
}

void display_close() {
    fake.calls.push_back("display_close");
    fake.display_is_open = false;
}

void display_set_palette(const uint8_t* palette) {
    fake.calls.push_back("display_set_palette");
    std::memcpy(fake.palette, palette, sizeof fake.palette);
}

void display_frame_presented() {
    // The count goes up before the hook runs, so the hook sees this frame's number: a hook
    // checking frames_presented == 10 runs right after the tenth present.
    ++fake.frames_presented;
    tick_count += fake.ticks_per_frame;
    if (fake.render_music) {
        std::vector<int16_t>& samples = fake.last_music;
        samples.assign(2 * fake.music_frames_per_frame, 0);
        music_render(samples.data(), fake.music_frames_per_frame);
        // Asked of the player itself: with no device the render is empty
        // although the song has not ended.
        if (music_song_ended() && fake.song_end_frame < 0)
            fake.song_end_frame = fake.frames_presented;
    }
    if (fake.frame_hook != nullptr) fake.frame_hook();
}

namespace {

size_t keys_available() {
    size_t count = 0;
    // Every unread key whose frame is not after the current present counts. With keys {{0, 's'}},
    // one key is ready even before the first frame is presented.
    for (size_t i = static_cast<size_t>(fake.keys_read); i < fake.keys.size(); ++i)
        if (fake.keys[i].frame <= fake.frames_presented) ++count;
    return count;
}

}  // namespace

bool key_waiting() { return keys_available() > 0; }

int read_key() {
    if (keys_available() == 0) throw FakeExit{-1000};  // would wait for ever
    fake.calls.push_back("read_key");
    return fake.keys[static_cast<size_t>(fake.keys_read++)].code;
}

bool audio_output_open(int) {
    fake.calls.push_back("audio_output_open");
    return fake.audio_device;
}

void audio_output_close() { fake.calls.push_back("audio_output_close"); }

void console_print(const char* text) {
    fake.calls.push_back(std::string("print:") + text);
    fake.console += text;
}

void platform_exit(int status) {
    fake.calls.push_back("platform_exit");
    throw FakeExit{status};
}
