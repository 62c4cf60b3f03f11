/*
 * Writes "subject: text" plus a newline to stderr in one fwrite, then flushes; error_line uses
 * program_name as the subject.
 */
#include "flow/error_line.h"

#include <cstdio>
#include <string>

void error_line_for(std::string_view subject, std::string_view text) {
    std::string line;
    // Three extra bytes for ": " and the newline.
    line.reserve(subject.size() + text.size() + 3);
    line.append(subject).append(": ").append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void error_line(std::string_view text) { error_line_for(program_name, text); }
