#include "flow/music_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "data/embedded_data.h"
#include "flow/xm_layout.h"
#include "system/command_line.h"
#include "system/stderr_line.h"
#include "system/system_files.h"

namespace {

// Reads until `size` bytes are in or the file ends: the count read, or -1
// with errno set.
ssize_t read_up_to(int fd, uint8_t* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t count = ::read(fd, bytes + done, size - done);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return -1;
        if (count == 0) break;
        done += static_cast<size_t>(count);
    }
    return static_cast<ssize_t>(done);
}

std::string too_large() { return "larger than " + std::to_string(music_file_size_limit >> 20) + " MiB"; }

// The bytes of a song file that passed the checks below; an empty result
// with `reason` set when it did not.
std::vector<uint8_t> read_song_file(int fd, std::string& reason) {
    bool regular = false;
    uint64_t file_size = 0;
    if (!file_status(fd, regular, file_size)) {
        reason = std::strerror(errno);
        return {};
    }
    // A FIFO, a device or a folder: nothing a song is read from.
    if (!regular) {
        reason = "not a regular file";
        return {};
    }
    // The header first: a file that is not an XM is refused before the
    // rest of it is read, however large it is.
    std::vector<uint8_t> bytes(xm_header_minimum);
    const ssize_t header = read_up_to(fd, bytes.data(), bytes.size());
    if (header < 0) {
        reason = std::strerror(errno);
        return {};
    }
    if (!is_xm_header(bytes.data(), static_cast<size_t>(header))) {
        reason = "not an XM module";
        return {};
    }
    if (file_size > music_file_size_limit) {
        reason = too_large();
        return {};
    }
    // The rest, in the size fstat gave, plus one byte that shows whether the
    // file is still growing; never more than the limit.
    bytes.resize(std::max(static_cast<size_t>(file_size), xm_header_minimum) + 1);
    size_t size = xm_header_minimum;
    for (;;) {
        if (size == bytes.size()) {
            if (size > music_file_size_limit) {
                reason = too_large();
                return {};
            }
            bytes.resize(std::min(2 * size, music_file_size_limit + 1));
        }
        const ssize_t count = read_up_to(fd, bytes.data() + size, bytes.size() - size);
        if (count < 0) {
            reason = std::strerror(errno);
            return {};
        }
        size += static_cast<size_t>(count);
        if (size < bytes.size()) break;  // the end of the file
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace

void report_music_load_failure(const char* name, const std::string& reason) {
    stderr_line_for(printable(name), reason + "; the demo runs without music");
}

bool read_music_file(const char* file_name, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::string reason;
    // A FIFO with no writer is refused below, not waited on.
    const int fd = open_data_file(file_name);
    if (fd == not_a_regular_file) {
        reason = "not a regular file";
    } else if (fd < 0 && errno != ENOENT) {
        reason = std::strerror(errno);
    } else {
        try {
            if (fd < 0) {
                // No file of that name: our own module, built into the program.
                const auto embedded = embedded_talu_xm();
                bytes.assign(embedded.begin(), embedded.end());
            } else {
                bytes = read_song_file(fd, reason);
            }
        } catch (const std::bad_alloc&) {
            reason = "out of memory";
        }
        if (fd >= 0) ::close(fd);
    }
    if (reason.empty()) return true;
    report_music_load_failure(file_name, reason);
    return false;
}
