#include "system/end_signals.h"

#include <signal.h>

#ifndef _WIN32

#include <initializer_list>

void catch_end_signals(void (*handler)(int), bool restart_calls) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = restart_calls ? SA_RESTART : 0;
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
}

#else

#include <windows.h>

#include <atomic>

#include "system/console_text.h"

namespace {

std::atomic<void (*)(int)> end_handler{nullptr};

BOOL WINAPI on_console_event(DWORD event) {
    void (*handler)(int) = end_handler.load();
    if (handler == nullptr) return FALSE;
    switch (event) {
        case CTRL_C_EVENT:
            handler(SIGINT);
            return TRUE;
        case CTRL_BREAK_EVENT:
            handler(SIGBREAK);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            console_closing();
            handler(SIGTERM);
            // Returning would end the process here and now.  The system
            // gives it a few seconds: the demo stops in order meanwhile and
            // its exit ends this thread too.
            Sleep(INFINITE);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void catch_end_signals(void (*handler)(int), bool) {
    static_assert(std::atomic<void (*)(int)>::is_always_lock_free);
    end_handler.store(handler);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

#endif
