#pragma once
// How a program is named and started on Windows, as pure functions of their
// inputs (strings in, strings out), so that they are the same and can be
// checked on every platform.  Windows hands a program one command line, not
// an argument array; the program's C library splits it again by the rules
// of CommandLineToArgvW, which windows_command_line writes for.
#include <functional>
#include <string>
#include <vector>

// One argument as it must stand in a command line so that it is read back
// exactly: as it is when it has no space, tab, newline or quote and is not
// empty; else in quotes, with each quote and the backslashes right before
// a quote or the closing quote doubled up.
std::string windows_argument_quoted(const std::string& argument);

// The arguments, each quoted, separated by single spaces.
std::string windows_command_line(const std::vector<std::string>& arguments);

// The program `name` as Windows would run it: the first of `folders_first`,
// then the folders of `path_value` (separated by ';', an entry in quotes
// taken without them, an empty entry skipped), that holds `name` with one
// of the extensions of `pathext_value` (";"-separated, ".COM;.EXE" when
// empty), or `name` as it is when it already ends in one.  Only .COM and
// .EXE are taken: a .BAT or .CMD runs through cmd.exe, which reads its
// arguments by other rules.  `is_program` tells whether a full name is a
// file there.  Empty when none is found.
std::string find_windows_program(const std::string& name, const std::vector<std::string>& folders_first,
                                 const std::string& path_value, const std::string& pathext_value,
                                 const std::function<bool(const std::string&)>& is_program);
