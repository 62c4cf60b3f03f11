// taluvern: the demo in a window, with its music, on Linux.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "shell/keyboard_sdl.h"
#include "shell/music.h"
#include "shell/platform.h"
#include "shell/run_sequence.h"

void platform_exit(int status) {
    clock_tick_remove();
    music_shutdown();
    vga_set_text_mode();
    std::fflush(stdout);
    SDL_Quit();
    std::exit(status);
}

int main() {
    // SIGINT and SIGTERM are keys here, so the program still shuts down in
    // order and prints its credits; SDL must not take them over.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    keyboard_catch_signals();
    // stdout is written one message at a time and flushed after each.
    const int status = run_sequence();
    SDL_Quit();
    return status;
}
