#pragma once
// The services of the machine that the run sequence, the frame loop and the
// title use.  The program (SDL2 window, keyboard and audio, a tick thread),
// the off-line capture and the web page each link their own implementation
// of these free functions; nothing above this layer knows which one it runs on.
#include <cstdint>

// Clock tick: 64 times a second, tick_count += 1 and music_queue_top_up().
// Installation returns once at least 2 ticks have been counted; after
// removal tick_count stands still.
void clock_tick_install();
void clock_tick_remove();

// Display: an indexed picture of the raster's screen size (320K x 200K at
// detail K; raster.visible_frame_buffer) shown through a 256-entry palette of 6-bit
// values (red, green, blue).  The size may change between two frames
// (change_demo_detail).  display_open shows it (the program's window, the
// page's canvas; the capture writes frames instead) and display_close takes
// it down before the credits are printed.
void display_open();
void display_close();
void display_set_palette(const uint8_t* palette);

// Frames a second of the display mode the demo was made for.
inline constexpr int display_refresh_rate = 70;

// Called right after every present_frame (title and animation): shows the
// visible frame buffer.  The program also keeps its frame deadline here; the
// capture writes the frame and advances its virtual clock; the page returns
// at once and waits for the deadline between two steps (run_sequence_step).
void display_frame_presented();

// Keyboard: "a key is waiting" and "read one character, unechoed".
bool key_waiting();
int read_key();

// Music output device, opened by music_open and closed by music_shutdown.
// Returns false when there is no device: the music then stays silent and
// never advances.  While open, the front end takes the music from the
// shared player (music_queue_read or music_render, flow/music.h).
bool audio_output_open(int sample_rate);  // Hz; 16-bit stereo
void audio_output_close();

// Console text, one write per message, flushed.
void console_print(const char* text);

// Ends the program at once with `status` after taking down the tick, the
// music and the window (used by the screenshot writer's failure exits).
[[noreturn]] void platform_exit(int status);
