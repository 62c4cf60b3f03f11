#include <cstdio>

#include "flow/platform.h"

void console_print(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}
