#pragma once
// The SDL keyboard's parts that main and the tests reach.
#include <SDL.h>

// SIGINT, SIGTERM and SIGHUP then count as a key press (not "s").
void keyboard_catch_signals();

// True once one of those signals has come in since keyboard_reset, whether
// or not its key has been read.
bool keyboard_end_requested();

// Turns one SDL event into the keys it stands for.
void keyboard_handle_event(const SDL_Event& event);

// Ends the pairing of a key press with the text it may still bring.
void keyboard_events_done();

// --no-title: the first key_waiting answers yes with no key behind it, so
// the title (which asks before its first frame and reads nothing) ends at
// once and the animation runs on.
void keyboard_skip_title();

// Empties the waiting keys.
void keyboard_reset();

// The key that closing the window or a signal counts as: Escape.
inline constexpr int quit_key = 27;
