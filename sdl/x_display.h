#pragma once
// Call once SDL's video runs on its X11 driver: a lost X display then ends
// the program with one line on stderr and status 1, the tick and the music
// taken down in order and the window left alone.
void watch_x_display();
