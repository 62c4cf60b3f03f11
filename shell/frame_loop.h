#pragma once
// The animation: scene set-up, palette, title, frames until a key or the end
// of the song, then the end key with the optional screenshot.
#include <cstdint>

// Top-left pixel of the 320x200 part of background_image behind the fish:
// row 140 - cy, column 160 + cx, with cx and cy the camera position in
// background pixels (3 units each, truncated).
const uint8_t* background_window();

void run_animation();
