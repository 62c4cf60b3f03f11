#pragma once
// The indexed picture (320K x 200K at detail K) made ready for the window on
// the CPU, so that the renderer shows it in one pass: rows enlarged to the
// destination's exact height, each source row covering the same height (an
// output row on a boundary mixes the two rows it straddles by how much of it
// each covers), and columns repeated a whole number of times.
#include <cstdint>

struct WindowPicture {
    int width;               // source_width x a whole number: the columns repeated that often
    int height;              // the destination's height
    bool smooth;             // the renderer narrows width to the destination with filtering
    int source_width = 320;  // the indexed picture: 320K x 200K
    int source_height = 200;
};

// What to make for a destination of the given size (pixels) from a
// source_width x source_height picture: source_width x height with sharp
// (nearest) widening when the width is a whole multiple of source_width,
// else the whole multiple above it, narrowed with filtering.
WindowPicture window_picture_for(int destination_width, int destination_height, int source_width = 320,
                                 int source_height = 200);

// pixels: source_width x source_height palette indices, top row first.
// colours: 256 ARGB values.  out: picture.height rows of picture.width ARGB
// values, `pitch` bytes apart.
void make_window_picture(const uint8_t* pixels, const uint32_t* colours, const WindowPicture& picture, uint8_t* out,
                         int pitch);
