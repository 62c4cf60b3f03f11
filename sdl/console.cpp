#include "system/console_text.h"
#include "flow/platform.h"

void console_print(const char* text) { write_console_text(stdout, text); }
