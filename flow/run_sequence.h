#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "assets/detail_pictures.h"
// The program from start to end: clock tick, preparation, graphics, the
// animation, shutdown in order, credits.

inline constexpr int credits_line_count = 13;
// Printed one call each after display_close; the last has no newline.
extern const char* const credits_block[credits_line_count];

// Unpacks a built-in picture into image.  A damaged one (or one of the wrong
// size) ends the program: one line on stderr naming it and the reason, status 1.
void unpack_picture_or_exit(std::span<const uint8_t> packed, std::vector<uint8_t>& image, size_t expected_size,
                            const char* what);

// The detail factor K (1..8) the demo is drawn at: 320K x 200K pixels, the
// pictures at K times their size.  The front end sets it before
// run_sequence; 1, the default, is the original picture.  The simulation
// (fish, camera, clock, title timing, song) is the same at every K.
extern int demo_detail;

// Where the pictures at details above 1 come from: the art linked into the
// program (the default), or what a front end fetched for the detail.
extern DetailArtSource demo_art_source;

// Start-up preparation: "Please wait.\n", the two pictures (at demo_detail),
// the music, the palette and tables, the rasteriser at demo_detail.  A
// picture that cannot be unpacked or made ends the program with one line on
// stderr and status 1.
void prepare_demo();

// Puts the whole demo back as it was before its first run: the pictures and
// tables, the rasteriser, the scene and the music player.  tick_count belongs
// to the clock, music_file_name to the front end: both are left alone.
void demo_reset();

// Runs the whole sequence once, from demo_reset on, so that every run in one
// process is the same as the first; returns the exit status of a normal run (0).
int run_sequence();

// The same sequence in steps, for a front end whose display cannot wait
// inside display_frame_presented (the page): run_sequence_begin, then
// run_sequence_step until it returns false, then run_sequence_end.
// From demo_reset to the scene and the title's start (no frame drawn yet).
void run_sequence_begin();
// One frame drawn and presented; false once the animation is over.
bool run_sequence_step();
// The end key, shutdown and credits; the exit status of a normal run (0).
int run_sequence_end();
