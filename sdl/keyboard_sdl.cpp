// Key presses in the window as the characters a PC keyboard gave: printable
// keys their character, Enter, Escape, Backspace and Tab their ASCII codes,
// Ctrl+letter its control code, function, cursor and Alt keys 0.  A modifier
// alone is no key.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include "flow/platform.h"
#include "sdl/display_sdl.h"
#include "sdl/keyboard_sdl.h"
#include "system/end_signals.h"

namespace {

std::deque<int> waiting_keys;

// A printable key press becomes the text event that follows it; if none
// follows, `pending_code` stands for it.
bool pending = false;
int pending_code = 0;
// The press just seen has given its key already: its text is not a key.
bool swallow_text = false;

bool skip_title = false;  // the first key_waiting still to answer yes

// Counted by the signal handler (on Windows by the console's own thread):
// lock-free, so safe from both.
std::atomic<int> signal_count{0};
static_assert(std::atomic<int>::is_always_lock_free);
int signals_seen = 0;
int signals_at_reset = 0;

void on_signal(int) { signal_count.fetch_add(1); }

void commit_pending() {
    if (pending) waiting_keys.push_back(pending_code);
    pending = false;
}

bool is_modifier(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

bool is_keypad_character(SDL_Keycode key) {
    return (key >= SDLK_KP_1 && key <= SDLK_KP_0) || key == SDLK_KP_PERIOD || key == SDLK_KP_DIVIDE ||
           key == SDLK_KP_MULTIPLY || key == SDLK_KP_MINUS || key == SDLK_KP_PLUS;
}

void key_pressed(const SDL_Keysym& keysym) {
    commit_pending();
    swallow_text = false;
    const SDL_Keycode key = keysym.sym;
    const Uint16 mod = keysym.mod;
    if (is_modifier(key)) return;
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    if (enter && (mod & KMOD_ALT) != 0) {
        display_toggle_fullscreen();  // the window's own shortcut, not a key
        swallow_text = true;
        return;
    }
    int code;
    bool text_may_follow = false;
    if (enter) {
        code = 13;
    } else if (key == SDLK_ESCAPE) {
        code = 27;
    } else if (key == SDLK_BACKSPACE) {
        code = 8;
    } else if (key == SDLK_TAB) {
        code = 9;
    } else if ((mod & KMOD_CTRL) != 0) {
        code = (key >= SDLK_a && key <= SDLK_z) ? static_cast<int>(key - SDLK_a + 1) : 0;
    } else if ((mod & KMOD_LALT) != 0) {
        code = 0;  // Alt+key: an extended key
    } else if (key >= 32 && key < 127) {
        code = static_cast<int>(key);  // the unshifted character, if no text comes
        text_may_follow = true;
    } else {
        code = 0;  // function, cursor and editing keys
        text_may_follow = is_keypad_character(key);
    }
    if (text_may_follow) {
        pending = true;
        pending_code = code;
    } else {
        waiting_keys.push_back(code);
        swallow_text = true;
    }
}

void text_entered(const char* text) {
    if (swallow_text) {
        swallow_text = false;
        return;
    }
    pending = false;
    // One key per character; a character beyond ASCII reads as 0.
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); *at != 0; ++at) {
        if (*at < 0x80)
            waiting_keys.push_back(*at);
        else if ((*at & 0xC0) == 0xC0)
            waiting_keys.push_back(0);
    }
}

void poll_keys() {
    if (signal_count != signals_seen) {
        signals_seen = signal_count;
        waiting_keys.push_back(quit_key);
    }
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) keyboard_handle_event(event);
    keyboard_events_done();
}

}  // namespace

void keyboard_catch_signals() { catch_end_signals(on_signal, true); }

bool keyboard_end_requested() { return signal_count != signals_at_reset; }

void keyboard_handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            key_pressed(event.key.keysym);
            break;
        case SDL_TEXTINPUT:
            text_entered(event.text.text);
            break;
        case SDL_QUIT:
            commit_pending();
            swallow_text = false;
            waiting_keys.push_back(quit_key);
            break;
        default:
            break;
    }
}

void keyboard_events_done() {
    commit_pending();
    swallow_text = false;
}

void keyboard_reset() {
    waiting_keys.clear();
    pending = false;
    swallow_text = false;
    signals_seen = signal_count;
    signals_at_reset = signals_seen;
    skip_title = false;
}

void keyboard_skip_title() { skip_title = true; }

bool key_waiting() {
    poll_keys();
    if (skip_title) {
        skip_title = false;
        return true;
    }
    return !waiting_keys.empty();
}

int read_key() {
    for (;;) {
        poll_keys();
        if (!waiting_keys.empty()) break;
        if (SDL_WasInit(SDL_INIT_EVENTS) != 0)
            SDL_WaitEventTimeout(nullptr, 20);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const int key = waiting_keys.front();
    waiting_keys.pop_front();
    return key;
}
