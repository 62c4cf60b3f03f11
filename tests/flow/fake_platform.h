#pragma once
// A platform layer for the tests: no window, no thread; the test drives the
// clock and the keyboard and sees what the shell asked for.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct FakeKey {
    int frame;  // waiting from this presented frame on
    int code;
};

struct FakePlatform {
    bool audio_device = true;     // what audio_output_open answers
    std::vector<FakeKey> keys;    // in order of frames
    int ticks_per_frame = 0;      // added to tick_count at every presented frame
    bool render_music = false;    // pull one frame's music at every presented frame
    size_t music_frames_per_frame = 630;  // 44100 / 70
    void (*frame_hook)() = nullptr;       // runs after each presented frame

    // What happened.
    std::vector<std::string> calls;  // platform calls and console text, in order
    std::string console;
    int frames_presented = 0;
    int keys_read = 0;
    int song_end_frame = -1;  // presented frame whose music reached the end of the song
    std::vector<int16_t> last_music;  // what render_music pulled at the last presented frame
    bool display_is_open = false;
    uint8_t palette[768] = {};
};

extern FakePlatform fake;

// Thrown by platform_exit so a test can see the exit status.
struct FakeExit {
    int status;
};

// Fresh fake, music, scene, raster and tick state.
void fake_reset();
