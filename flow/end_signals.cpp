/*
 * Installs one handler for SIGINT, SIGTERM and SIGHUP, with an empty signal mask and optional
 * restarting of interrupted calls.
 */
#include "flow/end_signals.h"

#include <signal.h>

#include <initializer_list>

void catch_end_signals(void (*handler)(int), bool restart_calls) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = restart_calls ? SA_RESTART : 0;
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
}
