// The program's early exit: the tick, the music and the window go down in
// the same order as at the end of a normal run.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "flow/music.h"
#include "flow/platform.h"

void platform_exit(int status) {
    clock_tick_remove();
    music_shutdown();
    vga_set_text_mode();
    std::fflush(stdout);
    SDL_Quit();
    std::exit(status);
}
