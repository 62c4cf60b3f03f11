#pragma once
// The few file operations whose form differs between Linux and Windows, for
// the demo's own files (the song, the screenshot) and the capture's outputs.
// Names are UTF-8 on every platform; on Windows they go to the system as
// UTF-16, so any name the user can type reaches its file.  Descriptors are
// the C library's; failures set errno.
#include <cstdint>
#include <cstdio>
#include <string_view>

// What ends a folder's name in a path: Windows takes either slash.
#ifdef _WIN32
inline constexpr const char* path_separators = "/\\";
#else
inline constexpr const char* path_separators = "/";
#endif

// open_data_file's answer for a name that is no regular file and is not
// opened at all: on Windows a folder or a device name such as NUL.
inline constexpr int not_a_regular_file = -2;

// Opens an existing file to read its bytes as they are (binary on Windows),
// not inherited by programs started later.  Never waits: on Linux a FIFO with
// no writer opens at once (and is then refused by its type), and on Windows
// a folder or a device name is not opened.  A descriptor, -1 with errno
// set, or not_a_regular_file.
int open_data_file(const char* path);

// Creates a file that does not exist yet (an existing name, a link among
// them, is never opened) for writing bytes, mode 0666 less the umask: a
// descriptor, or -1 with errno set (EEXIST for a name in use).
int create_new_file(const char* path);

// Whether `fd` is a regular file, and its size in bytes: false with errno
// set when it cannot be told.
bool file_status(int fd, bool& regular, uint64_t& size);

// Waits until what was written to `fd` is on the disk: 0, or the errno
// that stopped it (a full disk may show only here).  A file system that
// cannot sync counts as done.
int sync_file(int fd);

// Gives `from` the name `to` in one step, replacing a file of that name:
// 0, or the errno (EISDIR for a folder of that name, EACCES for a file that
// may not be replaced, on Windows a read-only one among them).  A link named `to` is replaced, never followed.
int replace_file(const char* from, const char* to);

// Removes a file; false with errno set.
bool remove_file(const char* path);

// fopen in binary mode ("rb", "wb", "r+b"...) for a UTF-8 name.
FILE* open_stream(const char* path, const char* mode);

// Whether `name`'s last part is one of the devices Windows reserves in every
// folder (CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9, CONIN$, CONOUT$, in any
// case, with or without an extension or trailing dots and spaces), or a
// name in the device namespace (\\.\PhysicalDrive0, \\.\pipe\x).  The
// check is pure and the same everywhere; only Windows acts on it.
bool is_windows_device_name(std::string_view name);
