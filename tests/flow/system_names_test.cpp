// The pure parts of the Windows forms: UTF-8 names to and from the UTF-16
// that Windows' calls take, and the device names Windows reserves in every
// folder.  Checked on every platform, since they are plain arithmetic.
#include <gtest/gtest.h>

#include <string>

#include "system/system_files.h"
#include "system/utf16.h"

namespace {

TEST(Utf16, NamesGoToUtf16AndBackUnchanged) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"talu.xm", u"talu.xm"},
        {"C:\\Users\\\xC3\x84iti\\taluvern.tga", u"C:\\Users\\\u00C4iti\\taluvern.tga"},  // two bytes
        {"\xE9\x9F\xB3\xE6\xA5\xBD.xm", u"\u97F3\u697D.xm"},                              // three bytes
        {"\xF0\x9F\x90\x9F.xm", u"\U0001F41F.xm"},                                        // a surrogate pair
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},  // the last code point
        // A lone surrogate, which a Windows name may hold: its own 3 bytes.
        {"a\xED\xA0\x80z", std::u16string(u"a") + char16_t(0xD800) + u"z"},
        {"\xED\xBF\xBF", std::u16string(1, char16_t(0xDFFF))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.utf16, utf16_from_utf8(c.utf8)) << c.utf8;
        EXPECT_EQ(c.utf8, utf8_from_utf16(c.utf16)) << c.utf8;
    }
}

TEST(Utf16, BytesThatAreNoUtf8BecomeReplacementCharacters) {
    const std::pair<std::string, std::u16string> cases[] = {
        {"caf\xE9", u"caf\uFFFD"},                     // Latin-1, no UTF-8
        {"\xC3", u"\uFFFD"},                           // cut short at the end
        {"\xE2\x82x", u"\uFFFD\uFFFDx"},               // cut short before an ASCII byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                 // overlong '/': no way around a check
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},       // overlong in three bytes
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xFF\xFE", u"\uFFFD\uFFFD"},
        {"\x80" "a", u"\uFFFDa"},                      // a continuation byte alone
    };
    for (const auto& [utf8, utf16] : cases) EXPECT_EQ(utf16, utf16_from_utf8(utf8)) << utf8;
}

TEST(WindowsDeviceNames, ReservedNamesInAnyFormAreDevices) {
    const char* const devices[] = {
        "CON", "con", "Nul", "PRN", "AUX", "NUL.xm", "nul.tar.gz", "CON ", "con .xm", "COM1", "com9.xm", "LPT1",
        "lpt3.txt", "COM0", "LPT0", "CONIN$", "conout$", "COM\xC2\xB9", "lpt\xC2\xB3.xm",
        "C:\\music\\NUL.xm", "music/con", ".\\aux", "C:nul",
        "\\\\.\\PhysicalDrive0", "\\\\.\\pipe\\song", "//./COM12", "\\\\.\\C:",
    };
    for (const char* name : devices) EXPECT_TRUE(is_windows_device_name(name)) << name;
    const char* const files[] = {
        "talu.xm", "CONSOLE", "nulls.xm", "COM10", "COM", "LPT", "xcon", "con_song.xm", "COMA", "NUL\\talu.xm",
        "CON/x", "", ".", "COM\xC2\xB4", "conin", "C:\\con\\talu.xm",
        "\\\\?\\C:\\music\\talu.xm", "\\\\server\\share\\talu.xm", "..\\talu.xm", "./talu.xm",
    };
    for (const char* name : files) EXPECT_FALSE(is_windows_device_name(name)) << name;
}

}  // namespace
