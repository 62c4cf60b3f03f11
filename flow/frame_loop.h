#pragma once
// The animation: scene set-up, palette, title, frames until a key or the end
// of the song, then the end key with the optional screenshot.
#include <cstdint>

void run_animation();
