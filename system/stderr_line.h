#pragma once
// The program's messages to the user on stderr, failures and successes (a
// saved picture) alike: one line each, "name: text", written in one call and
// flushed, so lines from threads never interleave.
#include <string_view>

inline constexpr const char* program_name = "taluvern";

// "taluvern: <text>\n"
void stderr_line(std::string_view text);

// "<subject>: <text>\n": a front end with a name of its own, or a file the
// line is about ("talu.xm: ...").
void stderr_line_for(std::string_view subject, std::string_view text);
