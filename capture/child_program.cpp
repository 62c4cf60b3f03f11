/*
 * Starts a helper program (ffmpeg) with its input taken from a pipe or the null device, waits for
 * it, and turns how it ended into an error message. There are two forms, chosen at compile time:
 * posix_spawn and waitpid, or CreateProcessW with inheritable handle copies and
 * WaitForSingleObject. The shared make_frame_pipe at the end makes the pipe whose read end
 * start_program hands to the child. A ChildProgram's id is set by start_program, cleared by
 * wait_for_program, and is 0 whenever no program is held, so each started program is waited for
 * once.
 */
#include "capture/child_program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "capture/video_writer.h"

// Passed to posix_spawn so the child gets this process's environment unchanged.
extern char** environ;

std::string find_ffmpeg(std::string& missing) {
    std::string found = find_on_path("ffmpeg", std::getenv("PATH"));
    // `missing` is written only when nothing is found; on success it keeps whatever the caller put
    // there.
    if (found.empty())
        missing =
            "--video needs ffmpeg, which is not on the PATH; install it (on Debian: apt-get install ffmpeg), "
            "or write --png or --raw frames and --wav sound instead";
    return found;
}

bool start_program(const std::vector<std::string>& arguments, int stdin_fd, ChildProgram& program, std::string& error) {
    std::vector<char*> argv;
    // posix_spawn wants char* entries; the strings stay owned by `arguments`, which outlives the
    // call, and the list must end with a null pointer.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // dup2 onto descriptor 0 clears close-on-exec on the new descriptor, so the O_CLOEXEC read end
    // from make_frame_pipe still reaches the child's stdin; without a pipe the child reads
    // /dev/null instead of the terminal.
    if (stdin_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Its own process group: Ctrl+C in the terminal reaches only the
    // capture.  The capture ignores SIGPIPE; ffmpeg gets the default back.
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    // Takes effect only because POSIX_SPAWN_SETSIGDEF is among the flags set below.
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    // Group 0 makes the child's own pid its process group id; this needs POSIX_SPAWN_SETPGROUP as
    // well.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // posix_spawn does not search the PATH, so arguments[0] must already be a full name; it
    // returns an error number rather than setting errno.
    const int result = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    // Both objects are destroyed whether or not the spawn succeeded.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        error = "cannot start '" + arguments[0] + "': " + std::strerror(result);
        program.id = 0;
        return false;
    }
    program.id = pid;
    return true;
}

bool wait_for_program(ChildProgram& program, const char* what, std::string& error) {
    // The id is cleared before waiting so that even a failed wait leaves nothing to wait for
    // twice.
    const pid_t pid = static_cast<pid_t>(program.id);
    program.id = 0;
    int status = 0;
    // A signal arriving during the wait gives EINTR; the wait is simply repeated.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = std::string("lost ") + what + ": " + std::strerror(errno);
            return false;
        }
    }
    // Only a normal exit with status 0 counts as success. For example, exit(1) gives "<what>
    // failed with status 1", and a kill by signal 9 gives "<what> was ended by signal 9".
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (WIFEXITED(status))
        error = std::string(what) + " failed with status " + std::to_string(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        error = std::string(what) + " was ended by signal " + std::to_string(WTERMSIG(status));
    else
        error = std::string(what) + " failed";
    return false;
}

// This is process-wide, so it must run before any write into the frame pipe.
void ignore_broken_pipes() { signal(SIGPIPE, SIG_IGN); }

#else

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "capture/windows_command_line.h"
#include "system/utf16.h"

namespace {

// An unset variable gives an empty string; otherwise the value is converted to UTF-8.
std::string environment_value(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value != nullptr ? utf8_from_wide(value) : std::string();
}

// The folder this program's own file is in, "" if unknown.
std::string own_folder() {
    // A result equal to the buffer size means the name was cut short, so the buffer doubles (260,
    // 520, ...) until the whole name fits; a result of 0 means failure.
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return "";
        if (length < name.size()) break;
        name.resize(2 * name.size());
    }
    const std::string path = utf8_from_wide(name.data());
    // Both separators are accepted; a name with neither gives "".
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// The system's message for a Windows error code, one line.
std::string windows_error_text(DWORD code) {
    wchar_t* text = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, which is why a pointer to
    // `text` is passed and LocalFree releases it.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 ? utf8_from_wide(text) : "error " + std::to_string(code);
    if (text != nullptr) LocalFree(text);
    // Trailing line breaks, spaces and the full stop are trimmed so the text can sit mid-sentence
    // after "cannot start '...': ".
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message;
}

// An inheritable copy of `handle` for the program about to start; the
// original stays private.  Null for a missing handle.
HANDLE inheritable_copy(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE copy = nullptr;
    // TRUE makes the copy inheritable, with the same access as the original.
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

HANDLE null_device_for_reading() {
    // The handle is inheritable so it passes to the child through CreateProcessW's
    // bInheritHandles.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE device =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    return device == INVALID_HANDLE_VALUE ? nullptr : device;
}

}  // namespace

std::string find_ffmpeg(std::string& missing) {
    std::vector<std::string> folders;
    const std::string folder = own_folder();
    if (!folder.empty()) folders.push_back(folder);
    // This program's folder is given as the one folder to search, alongside PATH and PATHEXT; the
    // callback accepts only names that exist and are not directories.
    std::string found = find_windows_program(
        "ffmpeg", folders, environment_value(L"PATH"), environment_value(L"PATHEXT"), [](const std::string& name) {
            const DWORD attributes = GetFileAttributesW(wide_from_utf8(name).c_str());
            return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        });
    if (found.empty())
        missing =
            "--video needs ffmpeg.exe, which is neither beside taluvern-capture.exe nor on the PATH; put it "
            "there, or write --png or --raw frames and --wav sound instead";
    return found;
}

bool start_program(const std::vector<std::string>& arguments, int stdin_fd, ChildProgram& program, std::string& error) {
    // The id is cleared first so every failure path leaves no program held.
    program.id = 0;
    // The pipe's end is made with _O_NOINHERIT, so the child gets an inheritable duplicate of its
    // OS handle.
    HANDLE input = stdin_fd >= 0 ? inheritable_copy(reinterpret_cast<HANDLE>(_get_osfhandle(stdin_fd)))
                                 : null_device_for_reading();
    HANDLE output = inheritable_copy(GetStdHandle(STD_OUTPUT_HANDLE));
    HANDLE errors = inheritable_copy(GetStdHandle(STD_ERROR_HANDLE));
    // Only a failed pipe copy stops the start; a missing null device or standard handle passes
    // null to the child instead.
    if (stdin_fd >= 0 && input == nullptr) {
        error = "cannot hand the pipe to '" + arguments[0] + "': " + windows_error_text(GetLastError());
        for (HANDLE handle : {output, errors})
            if (handle != nullptr) CloseHandle(handle);
        return false;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    // CreateProcessW may modify the command line, so it needs a writable buffer rather than a
    // literal.
    std::wstring command_line = wide_from_utf8(windows_command_line(arguments));
    // A new process group: the console's Ctrl+C reaches only the capture.
    const BOOL started = CreateProcessW(wide_from_utf8(arguments[0]).c_str(), command_line.data(), nullptr, nullptr,
                                        TRUE, CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &process);
    // Read immediately, before CloseHandle can overwrite the last error.
    const DWORD failure = GetLastError();
    // The program has its own copies now; ours would keep the pipe open.
    for (HANDLE handle : {input, output, errors})
        if (handle != nullptr) CloseHandle(handle);
    if (!started) {
        error = "cannot start '" + arguments[0] + "': " + windows_error_text(failure);
        return false;
    }
    CloseHandle(process.hThread);
    // The process handle is kept as the id; wait_for_program closes it.
    program.id = reinterpret_cast<intptr_t>(process.hProcess);
    return true;
}

bool wait_for_program(ChildProgram& program, const char* what, std::string& error) {
    HANDLE process = reinterpret_cast<HANDLE>(program.id);
    program.id = 0;
    DWORD status = 0;
    // GetExitCodeProcess runs only after the wait has succeeded.
    const bool waited = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &status);
    // Read before CloseHandle can change the last error.
    const DWORD failure = GetLastError();
    CloseHandle(process);
    if (!waited) {
        error = std::string("lost ") + what + ": " + windows_error_text(failure);
        return false;
    }
    if (status == 0) return true;
    // A crash ends a program with an NTSTATUS code, which is read in hex.
    char code[16];
    // Codes from 0xC0000000 up print as eight hex digits, so 3221225477 reads "0xC0000005";
    // smaller codes print in decimal, so 1 reads "1".
    std::snprintf(code, sizeof code, status >= 0xC0000000u ? "0x%08lX" : "%lu", static_cast<unsigned long>(status));
    error = std::string(what) + " failed with status " + code;
    return false;
}

// Left empty: Windows has no SIGPIPE to ignore.
void ignore_broken_pipes() {}

#endif

bool make_frame_pipe(int& read_end, int& write_end, std::string& error) {
    int ends[2];
#ifndef _WIN32
    // O_CLOEXEC keeps both ends out of any spawned program; only the dup2 in start_program hands
    // the read end over.
    const int made = pipe2(ends, O_CLOEXEC);
#else
    // 1 MiB, as the Linux pipe is made below.
    const int made = _pipe(ends, 1 << 20, _O_BINARY | _O_NOINHERIT);
#endif
    if (made != 0) {
        error = std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno);
        return false;
    }
#if defined(F_SETPIPE_SZ)
    // Linux gives a pipe 64 KiB: a frame of several MB would go across in
    // dozens of hand-overs, each waking ffmpeg and then the capture.  1 MiB
    // (the most a user may ask for by default) cuts that to a few; where it
    // is refused the pipe works as it is.
    fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
#endif
    // The ends are written only on success; on failure the caller's variables are left unchanged.
    read_end = ends[0];
    write_end = ends[1];
    return true;
}
