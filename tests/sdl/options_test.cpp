// taluvern's command line: what each one asks for, and what the program
// does with the ones that start nothing (status, stdout, stderr).
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "system/command_line.h"
#include "sdl/options.h"
#include "test_files.h"

// The POSIX environment list; run_program copies it, minus the display variables, for the child
// process.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Puts a program name in front of the arguments, because parse_program_options reads a full
// argc/argv whose first entry is not an option. The vector is taken by value, so the caller's list
// is unchanged.
ProgramAction parse(std::vector<const char*> arguments, ProgramOptions& options, std::string& error) {
    arguments.insert(arguments.begin(), "taluvern");
    return parse_program_options(static_cast<int>(arguments.size()), arguments.data(), options, error);
}

// Builds the argument list shown in failure messages. Each argument is followed by one space,
// including the last.
std::string joined(const std::vector<const char*>& arguments) {
    std::string text;
    for (const char* argument : arguments) text += std::string(argument) + " ";
    return text;
}

// The cases pin down the parser's rules. Short options can be bundled ("-fm"). A value can be
// attached with "=" or glued to a short option ("-w1024x768"). The option after --music is taken
// as its value even when it looks like an option. A later --window replaces an earlier one. Unique
// prefixes of long options are accepted.
TEST(ProgramOptions, ReadsWhatWasAskedFor) {
    struct Case {
        std::vector<const char*> arguments;
        ProgramAction action;
        bool fullscreen;
        int width, height;
        bool mute, no_title;
        const char* music;
    };
    const Case cases[] = {
        {{}, ProgramAction::run, false, 0, 0, false, false, ""},
        {{"--fullscreen"}, ProgramAction::run, true, 0, 0, false, false, ""},
        {{"-f", "-m"}, ProgramAction::run, true, 0, 0, true, false, ""},
        {{"-fm"}, ProgramAction::run, true, 0, 0, true, false, ""},
        {{"--window", "800x600"}, ProgramAction::run, false, 800, 600, false, false, ""},
        {{"--window=320x240"}, ProgramAction::run, false, 320, 240, false, false, ""},
        {{"-w", "16384x16384"}, ProgramAction::run, false, 16384, 16384, false, false, ""},
        {{"-w1024x768", "--fullscreen"}, ProgramAction::run, true, 1024, 768, false, false, ""},
        {{"--window", "640x480", "--window", "800x600"}, ProgramAction::run, false, 800, 600, false, false, ""},
        {{"--mute"}, ProgramAction::run, false, 0, 0, true, false, ""},
        {{"--music", "song.xm"}, ProgramAction::run, false, 0, 0, false, false, "song.xm"},
        {{"--music=-odd name.xm"}, ProgramAction::run, false, 0, 0, false, false, "-odd name.xm"},
        {{"--music", "--mute"}, ProgramAction::run, false, 0, 0, false, false, "--mute"},  // a value, as given
        {{"--no-title", "--mute"}, ProgramAction::run, false, 0, 0, true, true, ""},
        {{"--full", "--mut"}, ProgramAction::run, true, 0, 0, true, false, ""},  // unique abbreviations
        {{"--help"}, ProgramAction::help, false, 0, 0, false, false, ""},
        {{"-h"}, ProgramAction::help, false, 0, 0, false, false, ""},
        {{"--version"}, ProgramAction::version, false, 0, 0, false, false, ""},
        {{"--version", "--help"}, ProgramAction::version, false, 0, 0, false, false, ""},
        // --help and --version win over what follows them.
        {{"--help", "--bogus", "extra"}, ProgramAction::help, false, 0, 0, false, false, ""},
        {{"--version", "extra"}, ProgramAction::version, false, 0, 0, false, false, ""},
        {{"--"}, ProgramAction::run, false, 0, 0, false, false, ""},
    };
    // Each case starts from a default-constructed ProgramOptions, so the zero sizes and empty
    // music name also check the defaults. ASSERT stops the test at the first wrong action, since
    // the fields that follow would mean nothing.
    for (const Case& c : cases) {
        ProgramOptions options;
        std::string error;
        ASSERT_EQ(c.action, parse(c.arguments, options, error)) << joined(c.arguments) << error;
        // Fields are only checked for runs. For help and version the test expects nothing of them.
        if (c.action != ProgramAction::run) continue;
        EXPECT_EQ(c.fullscreen, options.fullscreen) << joined(c.arguments);
        EXPECT_EQ(c.width, options.window_width) << joined(c.arguments);
        EXPECT_EQ(c.height, options.window_height) << joined(c.arguments);
        EXPECT_EQ(c.mute, options.mute) << joined(c.arguments);
        EXPECT_EQ(c.no_title, options.no_title) << joined(c.arguments);
        EXPECT_EQ(c.music, options.music_file) << joined(c.arguments);
    }
}

// The cases show the detail rules: the default is 1, 'auto' stores 8 and sets the automatic flag,
// and a later number clears that flag again.
TEST(ProgramOptions, ReadsTheDetail) {
    struct Case {
        std::vector<const char*> arguments;
        int detail;
        bool automatic;
    };
    const Case cases[] = {
        {{}, 1, false},
        {{"--detail", "1"}, 1, false},
        {{"--detail", "4"}, 4, false},
        {{"--detail=8"}, 8, false},
        {{"--detail", "auto"}, 8, true},
        {{"--detail", "auto", "--detail", "3"}, 3, false},  // the last one counts
        {{"--detail", "2", "--detail=auto", "-f"}, 8, true},
    };
    for (const Case& c : cases) {
        ProgramOptions options;
        std::string error;
        ASSERT_EQ(ProgramAction::run, parse(c.arguments, options, error)) << joined(c.arguments) << error;
        EXPECT_EQ(c.detail, options.detail) << joined(c.arguments);
        EXPECT_EQ(c.automatic, options.detail_auto) << joined(c.arguments);
    }
}

// Motion defaults to original, the last --motion counts, and the option name may be abbreviated.
TEST(ProgramOptions, ReadsTheMotion) {
    struct Case {
        std::vector<const char*> arguments;
        MotionChoice motion;
    };
    const Case cases[] = {
        {{}, MotionChoice::original},
        {{"--motion", "smooth"}, MotionChoice::smooth},
        {{"--motion=original"}, MotionChoice::original},
        {{"--motion", "smooth", "--motion", "original"}, MotionChoice::original},  // the last one counts
        {{"--mot=smooth", "--detail", "4"}, MotionChoice::smooth},
    };
    for (const Case& c : cases) {
        ProgramOptions options;
        std::string error;
        ASSERT_EQ(ProgramAction::run, parse(c.arguments, options, error)) << joined(c.arguments) << error;
        EXPECT_EQ(c.motion, options.motion) << joined(c.arguments);
    }
}

// The message for a --detail value, shown as `shown`.
std::string bad_detail(const std::string& shown) {
    // The whole expected text for a rejected --detail value. The value appears in its escaped
    // printable form, as the cases with control characters show.
    return "--detail needs a whole number from 1 to 8 or 'auto', not '" + shown + "'";
}

// The message for a --window value, shown as `shown`.
std::string bad_window(const std::string& shown) {
    // The whole expected text for a rejected --window value. The bounds it names are the ones the
    // cases probe: 319x240, 320x239 and 16385x600 are refused.
    return "--window needs WIDTHxHEIGHT in pixels, from 320x240 to 16384x16384, not '" + shown + "'";
}

struct BadCase {
    std::vector<const char*> arguments;
    std::string error;
};

// Built once as a static and shared by the parser test and the spawned-program test, so both check
// the same messages. A newline in a value is expected as the two characters "\n", and ESC as
// "\x1b".
const std::vector<BadCase>& bad_command_lines() {
    static const std::vector<BadCase> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=1"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"-fx"}, "unknown option '-x'"},
        {{"--mu"}, "ambiguous option '--mu'"},  // --mute or --music
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--mute", "--", "extra"}, "unexpected argument 'extra'"},
        {{"--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"--mute=no"}, "--mute takes no value"},
        {{"--window"}, "--window needs a value"},
        {{"-w"}, "--window needs a value"},
        {{"--music"}, "--music needs a value"},
        {{"--music="}, "--music needs a non-empty value"},
        {{"--window", "800"}, bad_window("800")},
        {{"--window", "800X600"}, bad_window("800X600")},
        {{"--window", "319x240"}, bad_window("319x240")},
        {{"--window", "320x239"}, bad_window("320x239")},
        {{"--window", "16385x600"}, bad_window("16385x600")},
        {{"--window", "99999999999x600"}, bad_window("99999999999x600")},
        {{"--window", "-800x600"}, bad_window("-800x600")},
        {{"--window", "+800x600"}, bad_window("+800x600")},
        {{"--window", "800x600x2"}, bad_window("800x600x2")},
        {{"--window", " 800x600"}, bad_window(" 800x600")},
        {{"--window", "800x\n600"}, bad_window("800x\\n600")},
        {{"--window", "x"}, bad_window("x")},
        {{"--mute", "\x1b[2J"}, "unexpected argument '\\x1b[2J'"},
        {{"--detail"}, "--detail needs a value"},
        {{"--detail", "0"}, bad_detail("0")},
        {{"--detail", "9"}, bad_detail("9")},
        {{"--detail", "x"}, bad_detail("x")},
        {{"--detail", "2.5"}, bad_detail("2.5")},
        {{"--detail", "-2"}, bad_detail("-2")},
        {{"--detail", ""}, bad_detail("")},
        {{"--detail", "Auto"}, bad_detail("Auto")},
        {{"--detail", "100"}, bad_detail("100")},
        {{"--motion"}, "--motion needs a value"},
        {{"--motion", "x"}, "--motion needs smooth or original, not 'x'"},
        {{"--motion", "Smooth"}, "--motion needs smooth or original, not 'Smooth'"},
        {{"--motion", ""}, "--motion needs smooth or original, not ''"},
        {{"--motion=smooth\n"}, "--motion needs smooth or original, not 'smooth\\n'"},
    };
    return cases;
}

// Every bad line must yield the invalid action and exactly the listed message.
TEST(ProgramOptions, RejectsWhatCannotBeUsedNamingIt) {
    for (const BadCase& c : bad_command_lines()) {
        ProgramOptions options;
        std::string error;
        EXPECT_EQ(ProgramAction::invalid, parse(c.arguments, options, error)) << joined(c.arguments);
        EXPECT_EQ(c.error, error) << joined(c.arguments);
    }
}

// printable is called in both modes. A true flag doubles each backslash; a false flag leaves
// backslashes as typed. Control characters (including DEL) always become escapes, and UTF-8 bytes
// pass through. The one-argument call must follow the platform's backslash_escaped setting.
TEST(Printable, ControlCharactersAndBackslashBecomeEscapes) {
    struct Case {
        std::string text;
        std::string shown;           // where the backslash is escaped (Linux)
        std::string shown_as_typed;  // where it separates folders (Windows)
    };
    const Case cases[] = {
        {"plain name.xm", "plain name.xm", "plain name.xm"},
        {"a\nb", "a\\nb", "a\\nb"},
        {"tab\there", "tab\\there", "tab\\there"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07", "\\x1b]0;title\\x07"},
        {"back\\slash", "back\\\\slash", "back\\slash"},
        {"C:\\Music\\talu.xm", "C:\\\\Music\\\\talu.xm", "C:\\Music\\talu.xm"},
        {"\\\\server\\share\\", "\\\\\\\\server\\\\share\\\\", "\\\\server\\share\\"},
        {"del\x7f", "del\\x7f", "del\\x7f"},
        {"caf\xc3\xa9", "caf\xc3\xa9", "caf\xc3\xa9"},  // UTF-8 stays readable
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shown, printable(c.text, true)) << c.shown;
        EXPECT_EQ(c.shown_as_typed, printable(c.text, false)) << c.shown_as_typed;
        EXPECT_EQ(backslash_escaped ? c.shown : c.shown_as_typed, printable(c.text)) << c.shown;
    }
}

// ---------------------------------------------------------------- the program

struct Finished {
    int status;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs taluvern with `arguments` in `directory`, with no display and no
// sound driver: a command line that starts nothing needs neither.
Finished run_program(const fs::path& directory, const std::vector<const char*>& arguments) {
    // posix_spawn takes char* arrays, hence the const_cast. The array must end with a null
    // pointer.
    std::vector<char*> argv{const_cast<char*>(TALUVERN_PROGRAM)};
    for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    std::vector<std::string> entries;
    // Copies the environment but drops DISPLAY and WAYLAND_DISPLAY, then names video and audio
    // drivers that do not exist. A command line that tried to start the display or the sound would
    // therefore fail instead of opening anything.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("WAYLAND_DISPLAY=", 0) != 0) entries.push_back(text);
    }
    entries.push_back("SDL_VIDEODRIVER=no-such-driver");
    entries.push_back("SDL_AUDIODRIVER=no-such-driver");
    std::vector<char*> envp;
    // envp points into the strings in entries, so entries must not change size and must outlive
    // the spawn.
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // The child's output files are written into the directory under test and removed afterwards.
    // The emptiness check in the bad-command-line test therefore only sees files the program
    // itself created.
    const fs::path out = directory / ".out", err = directory / ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The _np call is a non-portable extension. It makes the child start in the given directory,
    // so relative music names resolve there.
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    // stdin is /dev/null, so the program can never block waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(0, spawned);
    int status = 0;
    // If the spawn or the wait fails, the function returns status -1 with empty output. That
    // status matches no expected value, so the calling test fails.
    if (spawned != 0 || waitpid(pid, &status, 0) != pid) return {-1, "", ""};
    // A normal exit gives the exit code. A death by signal gives 128 plus the signal number, so
    // signal 11 becomes 139.
    Finished finished{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), read_text(out), read_text(err)};
    fs::remove(out);
    fs::remove(err);
    return finished;
}

// For each bad line the program must exit with usage_status, write nothing to stdout, and write
// exactly "taluvern: ", the parser's message, a newline and the usage text to stderr. The
// directory must still be empty afterwards.
TEST(Program, BadCommandLineGivesOneLineTheUsageAndStatusTwoAndStartsNothing) {
    TemporaryDirectory directory;
    for (const BadCase& c : bad_command_lines()) {
        const Finished run = run_program(directory.path, c.arguments);
        EXPECT_EQ(usage_status, run.status) << joined(c.arguments);
        EXPECT_EQ("", run.out) << joined(c.arguments);  // not even "Please wait."
        EXPECT_EQ("taluvern: " + c.error + "\n" + program_usage(), run.err) << joined(c.arguments);
        EXPECT_TRUE(fs::is_empty(directory.path)) << joined(c.arguments);
    }
}

// Help and version exit with status 0 and print only to stdout. "-h --bogus" still prints help,
// because help wins over what follows it.
TEST(Program, HelpAndVersionGoToStdoutAndStartNothing) {
    TemporaryDirectory directory;
    const struct {
        std::vector<const char*> arguments;
        std::string out;
    } cases[] = {
        {{"--help"}, program_usage()},
        {{"-h", "--bogus"}, program_usage()},
        {{"--version"}, std::string("taluvern ") + TALUVERN_EXPECTED_VERSION + "\n"},
    };
    for (const auto& c : cases) {
        const Finished run = run_program(directory.path, c.arguments);
        EXPECT_EQ(0, run.status) << joined(c.arguments);
        EXPECT_EQ(c.out, run.out) << joined(c.arguments);
        EXPECT_EQ("", run.err) << joined(c.arguments);
    }
    // Every option the program takes is in its usage.
    for (const char* name : {"--help", "--version", "--fullscreen", "--window", "--mute", "--music", "--no-title",
                             "--detail", "--motion"})
        EXPECT_NE(std::string(program_usage()).find(name), std::string::npos) << name;
}

// The music file is checked before anything starts, and these failures exit with status 1, not the
// usage status. The name in the message is escaped like the option values are.
TEST(Program, MusicFileMustBeThereAndReadable) {
    TemporaryDirectory directory;
    const fs::path fifo = directory.path / "fifo.xm";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));  // with no writer: opening it would wait for ever
    // A directory with a music file's name, which must be refused as not a regular file.
    fs::create_directory(directory.path / "folder.xm");
    const struct {
        const char* file;
        std::string error;
    } cases[] = {
        {"missing.xm", "cannot read music file 'missing.xm': No such file or directory"},
        {"folder.xm", "cannot read music file 'folder.xm': not a regular file"},
        {"fifo.xm", "cannot read music file 'fifo.xm': not a regular file"},
        {"bad\nname.xm", "cannot read music file 'bad\\nname.xm': No such file or directory"},
    };
    for (const auto& c : cases) {
        const Finished run = run_program(directory.path, {"--music", c.file});
        EXPECT_EQ(1, run.status) << c.file;
        EXPECT_EQ("", run.out) << c.file;
        EXPECT_EQ("taluvern: " + c.error + "\n", run.err) << c.file;
    }
}

}  // namespace
