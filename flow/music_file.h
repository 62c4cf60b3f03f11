#pragma once
// Reading a song file for the player, and the stderr line of a song that
// does not play.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A song file larger than this is refused, not read.
inline constexpr size_t music_file_size_limit = size_t{64} << 20;

// "<name>: <reason>; the demo runs without music" on stderr.
void report_music_load_failure(const char* name, const std::string& reason);

// The bytes of the song `file_name`, from the current directory; when no
// file of that name exists, those of the module built into the program.
// Only a regular file is read, without blocking (a FIFO is refused, not
// waited on), and only when it starts with an XM header and is within
// music_file_size_limit.  False, with report_music_load_failure's line
// naming the file and the reason, when the file is refused or unreadable.
bool read_music_file(const char* file_name, std::vector<uint8_t>& bytes);
