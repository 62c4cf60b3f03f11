#pragma once
// The SDL front end's exits.

// From then on every call of exit (a library's too, such as the X library's
// on a lost display) first takes down the tick, the music and the window in
// order; each step does nothing when already done.
void exit_in_order_install();
