// fake_ffmpeg.exe: stands in for ffmpeg.exe in the tests of the Windows
// capture under Wine (Debian has no Windows ffmpeg).  Build with -municode:
// it reads its command line as every Windows program with a C runtime does,
// so what it records is what a real ffmpeg would have been given.
//
// Appends to the file named by FAKE_FFMPEG_LOG one line per start: each
// argument after the program's name in UTF-8, ended by a tab, then
// "stdin=<bytes read>".  Reads its standard input to the end, writes a file
// of the name its last argument gives after "file:" (as ffmpeg would), and
// ends with the status in FAKE_FFMPEG_STATUS (default 0).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? static_cast<size_t>(size) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(std::strlen(out.c_str()));
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdin), _O_BINARY);
    long long read = 0;
    char buffer[65536];
    for (;;) {
        const size_t count = std::fread(buffer, 1, sizeof buffer, stdin);
        if (count == 0) break;
        read += static_cast<long long>(count);
    }
    std::string line;
    for (int i = 1; i < argc; ++i) line += utf8(argv[i]) + "\t";
    line += "stdin=" + std::to_string(read) + "\n";
    if (const wchar_t* log = _wgetenv(L"FAKE_FFMPEG_LOG")) {
        if (FILE* file = _wfopen(log, L"ab")) {
            std::fwrite(line.data(), 1, line.size(), file);
            std::fclose(file);
        }
    }
    if (argc > 1 && std::wcsncmp(argv[argc - 1], L"file:", 5) == 0) {
        if (FILE* file = _wfopen(argv[argc - 1] + 5, L"wb")) {
            std::fputs("fake video\n", file);
            std::fclose(file);
        }
    }
    const wchar_t* status = _wgetenv(L"FAKE_FFMPEG_STATUS");
    return status != nullptr ? _wtoi(status) : 0;
}
