#pragma once
// The opening title: nine lines rising and fading over the rippling background.
#include <cstddef>
#include <cstdint>

#include "assets/glyph_blend_table.h"
#include "raster/glyph_blit.h"
#include "scene/motion.h"

inline constexpr int title_line_length = 20;  // characters, 16 pixels each
inline constexpr int title_line_count = 9;
inline constexpr int title_phase_start = 1055;  // phase of a new line; falls 2 per tick

// The lines in display order, then an empty entry that ends the table.
extern const char* const title_lines[title_line_count + 1];

// Per-frame values of the title at phase P (1055 down to 1).
int title_level(int phase);                // assets.glyph_blend_table row: 1, rising to 384, falling to 1
int title_row(int phase, int detail = 1);  // top row of the line: 175 K down to 0
int title_phase(int32_t ticks);            // phase after `ticks` ticks since the start

// The same for a real phase (smooth motion): the level floored (and kept
// within 1..384), the row floor(P K / 6), so that at detail K the line rises
// a 1/K row at a time.  At a whole phase the values of the functions above.
int title_level_at(double phase);
int title_row_at(double phase, int detail);

// The title at moment m: the line on screen (its index, from 0; the title
// is over at title_line_count) and its phase P = 1055 - (2 m mod 1055).
struct TitleMoment {
    int64_t line;
    double phase;
};
TitleMoment title_at(Moment m);

// Where in title_lines the title stands at `at`: its line, or the end marker
// (null) once the title is over.
const char* const* title_line_of(const TitleMoment& at);

// The font sheet's glyph pixels (320K x 120K at the raster's detail K, in
// place) become indices into the blend table's upper rows: s != 0 turns into
// 127 - s.
void recolour_font_sheet(uint8_t* sheet);

// Blends `line` (title_line_length characters) at phase P into a frame of
// the raster's screen size, from the recoloured sheet through
// assets.glyph_blend_table; at detail K the line's top row is title_row(P, K) and
// its glyphs are 16K x 24K.
void draw_title_line(uint8_t* frame, const uint8_t* sheet, const char* line, double phase);

// Where the title stands between two of its frames.
struct TitleProgress {
    int phase;                // of the line on screen
    const char* const* line;  // the line on screen; at the table's end the title is over
    bool presented;           // a frame of the title has been presented
};
extern TitleProgress title_progress;

// The title in steps, for a front end whose display cannot wait inside
// display_frame_presented (the page): title_begin once, then title_step
// until it returns false; title_scroller does just that.
void title_begin();
// Moves the title on by the ticks counted since the last present, then
// draws and presents its next frame; false (drawing nothing) after its last
// line or when a key is waiting (without reading it).
bool title_step();

// Runs the title; returns after its last line or at once when a key is
// waiting (without reading it).
void title_scroller();
