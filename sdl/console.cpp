/*
 * Prints console text by passing it to write_console_text with standard output as the stream.
 */
#include "flow/platform.h"
#include "system/console_text.h"

void console_print(const char* text) { write_console_text(stdout, text); }
