#pragma once
// Both front ends read their command line the same way: glibc's getopt_long,
// long options with their value as the next argument or after '=', the
// options first and no other arguments, and one line naming what is wrong.
#include <getopt.h>

#include <cstdint>
#include <functional>
#include <string>

// Exit status for a command line that cannot be used (nothing is started).
inline constexpr int usage_status = 2;

// Calls take(code, value) for each option in order (value is null for an
// option without one); take returns "" or what is wrong with the value.
// Returns "" or the error for the first bad argument: "unknown option
// '--x'", "--x needs a value", "--x takes no value", "unexpected argument
// 'x'", or what take said.  long_options ends with an all-zero entry; each
// entry's `val` is the code handed to take.  Not reentrant (getopt is not).
std::string read_command_line(int argc, const char* const* argv, const char* short_options, const option* long_options,
                              const std::function<std::string(int code, const char* value)>& take);

// A whole number of decimal digits only, within 1..max.
bool parse_count(const std::string& text, int64_t max, int64_t& value);

// Whether printable doubles a backslash: on Windows it separates the
// folders of a name (which can hold no control character), and a name is
// shown as the user typed it.
#ifdef _WIN32
inline constexpr bool backslash_escaped = false;
#else
inline constexpr bool backslash_escaped = true;
#endif

// `text` as it may stand in a message line: control characters, DEL and
// (with `escape_backslash`) the backslash written as C escapes ("\n",
// "\x1b", "\\"), so no file name can break the line or steer the terminal.
std::string printable(const std::string& text, bool escape_backslash = backslash_escaped);
