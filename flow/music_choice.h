#pragma once
// The song asked for by name (--music of either front end).
#include <string>

// Unlike talu.xm, whose absence means the built-in song, a file asked for by
// name must be there: a regular file this user can read.  Checked without
// blocking (a FIFO is refused, not waited on).  On success music_file_name
// points at `path`, which must outlive the run; else `error` says why.
bool choose_music_file(const char* path, std::string& error);
