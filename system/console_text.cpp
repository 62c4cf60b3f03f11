#include "system/console_text.h"

#include <atomic>
#include <cstdlib>
#include <cwchar>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "system/utf16.h"
#endif

namespace {

std::atomic<bool> closing{false};
// Whether the last text written ended a line (the key prompt starts on a
// line of its own).  Error lines may come from any thread.
std::atomic<bool> line_ended{true};

}  // namespace

void console_closing() { closing.store(true); }

std::vector<const char*> argument_pointers(const std::vector<std::string>& arguments) {
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    pointers.push_back(nullptr);
    return pointers;
}

#ifndef _WIN32

void write_console_text(FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
    if (!text.empty()) line_ended.store(text.back() == '\n');
}

std::vector<std::string> program_arguments(int argc, char** argv) { return {argv, argv + argc}; }

void keep_own_console_open_at_exit() {}

#else

namespace {

HANDLE console_of(FILE* stream) {
    const intptr_t handle = _get_osfhandle(_fileno(stream));
    DWORD mode = 0;
    if (handle == -1 || !GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode)) return nullptr;
    return reinterpret_cast<HANDLE>(handle);
}

void wait_for_key() {
    if (closing.load()) return;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == nullptr || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) return;
    write_console_text(stdout, line_ended.load() ? "\nPress a key to close this window.\n"
                                                 : "\n\nPress a key to close this window.\n");
    // Keys pressed in the demo's window went there, not here; whatever
    // waits in the console's own queue was typed before the prompt.
    FlushConsoleInputBuffer(input);
    // Ctrl+C is a key here too, not a console event.
    SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT));
    for (;;) {
        INPUT_RECORD record;
        DWORD count = 0;
        if (!ReadConsoleInputW(input, &record, 1, &count) || count == 0 || closing.load()) break;
        if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
        // Shift, Ctrl and Alt alone are no key.
        const WORD key = record.Event.KeyEvent.wVirtualKeyCode;
        if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) continue;
        break;
    }
    SetConsoleMode(input, mode);
}

}  // namespace

void write_console_text(FILE* stream, std::string_view text) {
    if (text.empty()) return;
    line_ended.store(text.back() == '\n');
    HANDLE console = console_of(stream);
    if (console == nullptr) {
        std::fwrite(text.data(), 1, text.size(), stream);
        std::fflush(stream);
        return;
    }
    std::fflush(stream);  // what the C library holds comes first
    const std::u16string units = utf16_from_utf8(text);
    const wchar_t* at = reinterpret_cast<const wchar_t*>(units.data());
    DWORD left = static_cast<DWORD>(units.size());
    while (left > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(console, at, left, &written, nullptr) || written == 0) return;
        at += written;
        left -= written;
    }
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    // Should the system's reading differ in count, the C library's stands.
    if (arguments == nullptr || count != argc) {
        if (arguments != nullptr) LocalFree(arguments);
        return {argv, argv + argc};
    }
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) result.push_back(utf8_from_wide(arguments[i]));
    LocalFree(arguments);
    return result;
}

void keep_own_console_open_at_exit() {
    // One process on the console: this one, so the window is its own.  From
    // a terminal the shell is there too.
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1) return;
    std::atexit(wait_for_key);
}

#endif
