// How the capture names and starts ffmpeg on Windows, checked here on every
// platform: the quoting must survive the program's own reading of its
// command line, and the search must find what Windows would run.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "capture/windows_command_line.h"
#include "system/utf16.h"

namespace {

// The command line read back as the Microsoft C runtime and
// CommandLineToArgvW read every argument after the first: 2n backslashes
// and a quote give n backslashes and open or close quoting, 2n+1 give n
// and a quote, backslashes before anything else stay as they are.
std::vector<std::string> read_back(const std::string& line) {
    std::vector<std::string> arguments;
    size_t at = 0;
    for (;;) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        if (at == line.size()) return arguments;
        std::string argument;
        bool quoted = false;
        while (at < line.size() && (quoted || (line[at] != ' ' && line[at] != '\t'))) {
            size_t backslashes = 0;
            while (at < line.size() && line[at] == '\\') ++backslashes, ++at;
            if (at < line.size() && line[at] == '"') {
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    argument.push_back('"');
                } else if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
                    argument.push_back('"');  // "" inside quotes: a quote
                    ++at;
                } else {
                    quoted = !quoted;
                }
                ++at;
            } else {
                argument.append(backslashes, '\\');
                if (at < line.size() && backslashes == 0) argument.push_back(line[at++]);
            }
        }
        arguments.push_back(argument);
    }
}

TEST(WindowsCommandLine, EachArgumentIsQuotedToBeReadBackExactly) {
    const std::pair<std::string, std::string> cases[] = {
        {"-nostdin", "-nostdin"},
        {"file:C:\\Videos\\demo.mkv", "file:C:\\Videos\\demo.mkv"},  // backslashes alone stay
        {"", "\"\""},                                               // empty: still an argument
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},                       // embedded quotes
        {"a\"b", "\"a\\\"b\""},                                     // a quote makes it quoted too
        {"C:\\My Videos\\", "\"C:\\My Videos\\\\\""},               // trailing backslash doubled
        {"C:\\My Videos\\\\", "\"C:\\My Videos\\\\\\\\\""},
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},                         // backslashes before a quote
        {"\\\\server\\share\\x y", "\"\\\\server\\share\\x y\""},
        {"file:C:\\K\xC3\xA4ytt\xC3\xA4j\xC3\xA4t\\v\xC3\xA4rit.mkv", "file:C:\\K\xC3\xA4ytt\xC3\xA4j\xC3\xA4t\\v\xC3\xA4rit.mkv"},
    };
    for (const auto& [argument, quoted] : cases) {
        EXPECT_EQ(quoted, windows_argument_quoted(argument)) << argument;
        EXPECT_EQ(std::vector<std::string>{argument}, read_back(windows_argument_quoted(argument))) << argument;
    }
}

TEST(WindowsCommandLine, TheWholeLineReadsBackAsTheArguments) {
    const std::vector<std::string> arguments = {
        "C:\\Program Files\\ffmpeg\\bin\\ffmpeg.exe", "-i", "pipe:0", "",  "-vf", "setsar=5/6",
        "file:D:\\out dir\\\"odd\" name\\", "\\\\\"", "end\\"};
    const std::string line = windows_command_line(arguments);
    EXPECT_EQ(arguments, read_back(line)) << line;
    EXPECT_EQ(0u, line.find("\"C:\\Program Files\\ffmpeg\\bin\\ffmpeg.exe\" -i pipe:0 \"\" -vf")) << line;
}

TEST(WindowsCommandLine, NonAsciiNamesReachCreateProcessAsUtf16) {
    const std::string line = windows_command_line({"C:\\\xE9\x9F\xB3\\ffmpeg.exe", "file:\xC3\x84\xF0\x9F\x90\x9F 1.mkv"});
    EXPECT_EQ(u"C:\\\u97F3\\ffmpeg.exe \"file:\u00C4\U0001F41F 1.mkv\"", utf16_from_utf8(line));
}

struct Found {
    const char* path;
    const char* pathext;
    const char* result;
};

TEST(WindowsProgramSearch, FindsWhatWindowsWouldRun) {
    // The files there are; names are compared as Windows does, in any case.
    const std::set<std::string> files = {
        "C:\\Tools\\ffmpeg.exe", "D:\\Video Tools\\ffmpeg.EXE", "E:\\bin\\ffmpeg.bat", "E:\\bin\\ffmpeg.cmd",
        "F:\\app\\ffmpeg.exe", "G:\\com\\ffmpeg.com", "G:\\com\\ffmpeg.exe",
    };
    const auto is_program = [&files](const std::string& name) {
        std::string lower = name;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        for (std::string file : files) {
            for (char& c : file)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (file == lower) return true;
        }
        return false;
    };
    const Found cases[] = {
        {"C:\\Windows;C:\\Tools", ".COM;.EXE;.BAT;.CMD", "C:\\Tools\\ffmpeg.exe"},
        {"C:\\Tools\\", ".COM;.EXE", "C:\\Tools\\ffmpeg.exe"},                       // a folder with its backslash
        {"\"D:\\Video Tools\";C:\\Tools", ".EXE", "D:\\Video Tools\\ffmpeg.exe"},  // a folder in quotes
        {";;C:\\Tools;", ".exe", "C:\\Tools\\ffmpeg.exe"},                         // empty entries skipped
        {"E:\\bin", ".COM;.EXE;.BAT;.CMD", ""},                    // a batch file is no program to start
        {"E:\\bin;F:\\app", ".BAT;.CMD;.EXE", "F:\\app\\ffmpeg.exe"},
        {"G:\\com", ".COM;.EXE", "G:\\com\\ffmpeg.com"},           // the first extension that is there
        {"G:\\com", ".EXE;.COM", "G:\\com\\ffmpeg.exe"},
        {"C:\\Tools", "", "C:\\Tools\\ffmpeg.exe"},               // no PATHEXT: .COM and .EXE
        {"", ".EXE", ""},
        {"C:\\Windows", ".EXE", ""},
    };
    for (const Found& c : cases)
        EXPECT_EQ(c.result, find_windows_program("ffmpeg", {}, c.path, c.pathext, is_program))
            << c.path << " / " << c.pathext;
    // The program's own folder comes before the PATH.
    EXPECT_EQ("F:\\app\\ffmpeg.exe", find_windows_program("ffmpeg", {"F:\\app"}, "C:\\Tools", ".EXE", is_program));
    // A name with its extension is taken as it is.
    EXPECT_EQ("C:\\Tools\\ffmpeg.exe", find_windows_program("ffmpeg.exe", {}, "C:\\Tools", ".EXE", is_program));
    EXPECT_EQ("", find_windows_program("ffmpeg.bat", {}, "E:\\bin", ".BAT;.EXE", is_program));
}

}  // namespace
