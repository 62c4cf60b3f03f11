#pragma once
// Text between the program's UTF-8 and the UTF-16 of Windows' own calls
// (file names, the command line, the console).  Pure arithmetic, the same on
// every platform.  A name Windows holds need not be valid UTF-16: a lone
// surrogate goes through as its own 3-byte form and comes back unchanged, so
// every file name can be reached again; any other byte that is no UTF-8
// becomes U+FFFD.
#include <string>
#include <string_view>

std::u16string utf16_from_utf8(std::string_view text);
std::string utf8_from_utf16(std::u16string_view text);

#ifdef _WIN32
// The same, for the wchar_t strings of Windows' own calls (UTF-16 there).
std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(const wchar_t* text);
#endif
