#pragma once
// The requests to end the demo from outside: on Linux the signals SIGINT,
// SIGTERM and SIGHUP (the terminal went away); on Windows Ctrl+C (as
// SIGINT), Ctrl+Break (SIGBREAK) and a closed console window, log-off or
// shut-down (SIGTERM).  Every front end turns them into its own orderly
// stop, so the outputs are finished and the credits printed instead of the
// program dying where it stands.  SIGQUIT keeps its default: a core dump on
// request.

// Installs `handler` for each of them.  On Linux it runs as a signal
// handler; on Windows on the console's own thread, at the same time as the
// program: in both cases it may only store to a lock-free atomic.
// `restart_calls`: system calls they interrupt resume (SA_RESTART) instead
// of failing with EINTR (Linux).
void catch_end_signals(void (*handler)(int), bool restart_calls);
