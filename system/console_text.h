#pragma once
// The program's text to the person watching: the console it was started
// from, or on Windows the console window a double click gives it.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Writes `text` (UTF-8) to `stream` (stdout or stderr) in one piece and
// flushes it.  On a Windows console it goes as UTF-16, so a name shows as
// typed whatever the console's code page; to a file or a pipe the bytes go
// as they are.
void write_console_text(FILE* stream, std::string_view text);

// The command line as UTF-8 (on Windows read again from the system: the
// argv of main holds the ANSI code page, which cannot spell every name).
std::vector<std::string> program_arguments(int argc, char** argv);

// Pointers to `arguments` in the form of argv (a null pointer last).
std::vector<const char*> argument_pointers(const std::vector<std::string>& arguments);

// When the program has a console window of its own (Windows, started by a
// double click), that window would close with the program before anyone
// could read the credits or an error line: from now on the program's end
// asks for a key first.  Elsewhere nothing happens.
void keep_own_console_open_at_exit();

// The console is going away (its window closed, the user logging off):
// nothing waits for a key any more.
void console_closing();
