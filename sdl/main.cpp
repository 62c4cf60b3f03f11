// taluvern: the demo in a window, with its music, on Linux.
#include <SDL.h>

#include "flow/run_sequence.h"
#include "sdl/keyboard_sdl.h"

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
