// The program's ways out: the tick, the music and the window go down in the
// same order as at the end of a normal run, whoever ends the process.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "flow/music.h"
#include "flow/platform.h"
#include "sdl/exit_sdl.h"

namespace {

void take_down_in_order() {
    clock_tick_remove();
    music_shutdown();
    display_close();
    std::fflush(stdout);
}

}  // namespace

void exit_in_order_install() {
    // Runs before the static objects are destroyed: a tick thread still
    // running then would end the process in std::terminate.
    std::atexit(take_down_in_order);
}

void platform_exit(int status) {
    take_down_in_order();
    SDL_Quit();
    std::exit(status);
}
