#pragma once
// The animation: scene set-up, palette, title, frames until a key or the end
// of the song, then the end key with the optional screenshot.
#include <cstdint>

void run_animation();

// One frame of the animation: the fish moves (reading tick_count), the
// ripple and the view follow, the fish is drawn over the background and the
// frame is presented through the ripple.
void animation_frame();
