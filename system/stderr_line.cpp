/*
 * Builds each "subject: text" line as one string and hands it to write_console_text in a single
 * call.
 */
#include "system/stderr_line.h"

#include <cstdio>
#include <string>

#include "system/console_text.h"

void stderr_line_for(std::string_view subject, std::string_view text) {
    std::string line;
    // Three bytes beyond the two parts: ": " and the newline.
    line.reserve(subject.size() + text.size() + 3);
    line.append(subject).append(": ").append(text).push_back('\n');
    write_console_text(stderr, line);
}

void stderr_line(std::string_view text) { stderr_line_for(program_name, text); }
