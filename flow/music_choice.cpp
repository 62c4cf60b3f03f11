#include "flow/music_choice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "flow/command_line.h"
#include "flow/music.h"

bool choose_music_file(const char* path, std::string& error) {
    const std::string shown = "cannot read music file '" + printable(path) + "': ";
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = shown + std::strerror(errno);
        return false;
    }
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    ::close(fd);
    if (!regular) {
        error = shown + "not a regular file";
        return false;
    }
    music_file_name = path;
    return true;
}
