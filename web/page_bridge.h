#pragma once
// What the page's script does for the web front end (page_bridge.js, which
// hands each call to the page object in site/page.js).  Times are in
// milliseconds of the page's visible time: it stands still while the tab is
// in the background.
#include <cstdint>

extern "C" {

double page_visible_time_ms();

// The width x height picture (320K x 200K at detail K) as palette indices,
// top row first, and the palette's 256 colours as RGBA (red in the lowest
// byte); the page looks them up and scales the picture.  `present` 1: a new
// frame; 0: the same frame in a new palette.
void page_show_picture(const uint8_t* indices, const uint32_t* colours, int present, int width, int height);
// 1: graphics (the canvas), 0: text (the console panel only).
void page_set_graphics_mode(int graphics);
void page_console_print(const char* text);

// Keys the page has seen since the run began, oldest first: -1 when none.
int page_peek_key();
void page_drop_key();

// Web Audio at `sample_rate` Hz; 0 when the browser has none.
int page_audio_open(int sample_rate);
void page_audio_close();
// Seconds of music queued for the output beyond what it has played.
double page_audio_queued_seconds();
// The left and the right channel, `frames` samples each from -1 to 1.
void page_audio_queue(const float* left, const float* right, int frames);

// Deterministic mode: each captured present, each uploaded palette and the
// music of each present, for whoever watches the page.
void page_record_frame(const uint8_t* pixels, int size, int frame_number);
void page_record_palette(const uint8_t* palette);
void page_record_music(const int16_t* interleaved_stereo, int frames);

// The running demo's detail after the page's request (web_request_detail):
// `changed` 1 when it draws at `detail` now, 0 when it stayed where it was.
void page_detail_changed(int detail, int changed);

// The running demo's motion after the page's request (web_request_motion):
// `smooth` 1 when it moves smoothly from the next frame on, 0 original.
void page_motion_changed(int smooth);

// The run ends here for good (the screenshot writer's failure exits).
void page_exit(int status);
}
