#include "system/system_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "system/utf16.h"
#endif

bool is_windows_device_name(std::string_view name) {
    // The Win32 device namespace: \\.\COM1, \\.\pipe\..., a whole disk.
    if (name.size() >= 4 && (name[0] == '\\' || name[0] == '/') && (name[1] == '\\' || name[1] == '/') &&
        name[2] == '.' && (name[3] == '\\' || name[3] == '/'))
        return true;
    const size_t slash = name.find_last_of("/\\:");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // The part before the first dot, less trailing spaces, is what counts:
    // "nul.txt" and "NUL ." are the device too.
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" || upper == "CONOUT$")
        return true;
    if (upper.compare(0, 3, "COM") != 0 && upper.compare(0, 3, "LPT") != 0) return false;
    const std::string_view number = std::string_view(upper).substr(3);
    // A digit, or the superscript 1, 2 or 3 in UTF-8.
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

#ifndef _WIN32

int open_data_file(const char* path) { return ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }

int create_new_file(const char* path) { return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }

bool file_status(int fd, bool& regular, uint64_t& size) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return false;
    regular = S_ISREG(status.st_mode);
    size = status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
    return true;
}

int sync_file(int fd) {
    // EINVAL: a file system that cannot sync.
    if (::fsync(fd) != 0 && errno != EINVAL) return errno;
    return 0;
}

int replace_file(const char* from, const char* to) { return ::rename(from, to) == 0 ? 0 : errno; }

bool remove_file(const char* path) { return ::unlink(path) == 0; }

FILE* open_stream(const char* path, const char* mode) { return std::fopen(path, mode); }

#else

namespace {

// The errno that stands nearest to a Windows error code.
int errno_from_windows(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

}  // namespace

int open_data_file(const char* path) {
    if (is_windows_device_name(path)) return not_a_regular_file;
    const std::wstring name = wide_from_utf8(path);
    // msvcrt cannot open a folder ("Permission denied"); say what it is.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return not_a_regular_file;
    return ::_wopen(name.c_str(), O_RDONLY | O_BINARY | O_NOINHERIT);
}

int create_new_file(const char* path) {
    return ::_wopen(wide_from_utf8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY | O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}

bool file_status(int fd, bool& regular, uint64_t& size) {
    struct _stat64 status {};
    if (::_fstat64(fd, &status) != 0) return false;
    regular = (status.st_mode & _S_IFMT) == _S_IFREG;
    size = status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
    return true;
}

int sync_file(int fd) { return ::_commit(fd) == 0 ? 0 : errno; }

int replace_file(const char* from, const char* to) {
    // msvcrt's rename refuses an existing target.  WRITE_THROUGH: the call
    // returns once the new name is on the disk.
    const std::wstring target = wide_from_utf8(to);
    // Windows keeps a read-only file from being replaced; Wine replaces it
    // all the same, so the rule is checked here for both.
    const DWORD before = GetFileAttributesW(target.c_str());
    if (before != INVALID_FILE_ATTRIBUTES && (before & FILE_ATTRIBUTE_READONLY) != 0 &&
        (before & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return EACCES;
    if (MoveFileExW(wide_from_utf8(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    const DWORD code = GetLastError();
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
    return errno_from_windows(code);
}

bool remove_file(const char* path) { return ::_wunlink(wide_from_utf8(path).c_str()) == 0; }

FILE* open_stream(const char* path, const char* mode) {
    return ::_wfopen(wide_from_utf8(path).c_str(), wide_from_utf8(mode).c_str());
}

#endif
