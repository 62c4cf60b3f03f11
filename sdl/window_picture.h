#pragma once
// The 320x200 picture made ready for the window on the CPU, so that the
// renderer shows it in one pass: rows enlarged to the destination's exact
// height, each source row covering the same height (an output row on a
// boundary mixes the two rows it straddles by how much of it each covers),
// and columns repeated a whole number of times.
#include <cstdint>

struct WindowPicture {
    int width;        // 320 x a whole number: the columns repeated that often
    int height;       // the destination's height
    bool smooth;      // the renderer narrows width to the destination with filtering
};

// What to make for a destination of the given size (pixels): 320 x height
// with sharp (nearest) widening when the width is a whole multiple of 320,
// else the whole multiple above it, narrowed with filtering.
WindowPicture window_picture_for(int destination_width, int destination_height);

// pixels: 64000 palette indices, top row first.  colours: 256 ARGB values.
// out: picture.height rows of picture.width ARGB values, `pitch` bytes apart.
void make_window_picture(const uint8_t* pixels, const uint32_t* colours, const WindowPicture& picture,
                         uint8_t* out, int pitch);
