#pragma once
// The signals that ask the demo to end (SIGINT, SIGTERM, and SIGHUP when the
// terminal goes away): every front end turns them into its own orderly stop,
// so the outputs are finished and the credits printed instead of the program
// dying where it stands.  SIGQUIT keeps its default: a core dump on request.

// Installs `handler` for each of them.  `restart_calls`: system calls they
// interrupt resume (SA_RESTART) instead of failing with EINTR.
void catch_end_signals(void (*handler)(int), bool restart_calls);
