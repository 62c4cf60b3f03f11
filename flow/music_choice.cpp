/*
 * Checks that a named song file opens as a regular file before pointing music_file_name at it;
 * otherwise error gets the reason.
 */
#include "flow/music_choice.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "flow/music.h"
#include "system/command_line.h"
#include "system/system_files.h"

bool choose_music_file(const char* path, std::string& error) {
    const std::string shown = "cannot read music file '" + printable(path) + "': ";
    const int fd = open_data_file(path);
    // not_a_regular_file skips the errno text and reaches the "not a regular file" message below.
    if (fd < 0 && fd != not_a_regular_file) {
        error = shown + std::strerror(errno);
        return false;
    }
    bool regular = false;
    if (fd >= 0) {
        uint64_t size = 0;
        file_status(fd, regular, size);  // leaves `regular` false when it fails
        ::close(fd);
    }
    if (!regular) {
        error = shown + "not a regular file";
        return false;
    }
    music_file_name = path;
    return true;
}
