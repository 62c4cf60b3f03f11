// The X library ends the process with exit(1) when the connection to the
// server breaks or a request fails (our window destroyed by another client,
// say), after several lines of its own.  Here that becomes one line and an
// exit in order, with no more X requests on the way out.
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

#include "sdl/display_sdl.h"
#include "sdl/x_display.h"
#include "system/stderr_line.h"

namespace {

[[noreturn]] void end_with(const std::string& what) {
    display_lost();
    stderr_line("lost the display (" + what + ")");
    std::exit(1);
}

int on_io_error(Display*) { end_with("the connection to the X server broke"); }

int on_request_error(Display* display, XErrorEvent* event) {
    char text[160] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    end_with("X error: " + std::string(text));
}

}  // namespace

void watch_x_display() {
    XSetIOErrorHandler(on_io_error);
    XSetErrorHandler(on_request_error);
}
