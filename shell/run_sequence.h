#pragma once
// The program from start to end: clock tick, preparation, graphics, the
// animation, shutdown in order, credits.

inline constexpr int credits_line_count = 13;
// Printed one call each after the return to text mode; the last has no newline.
extern const char* const credits_block[credits_line_count];

// Start-up preparation: "Please wait.\n", the two pictures, the music, the
// palette and tables, the rasteriser.  A picture that cannot be unpacked ends
// the program with one line on stderr and status 1.
void prepare_demo();

// Runs the whole sequence once; returns the exit status of a normal run (0).
int run_sequence();
