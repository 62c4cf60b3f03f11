#include "flow/screenshot.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "assets/palette.h"
#include "flow/platform.h"
#include "raster/present.h"
#include "raster/raster_state.h"
#include "system/stderr_line.h"
#include "system/system_files.h"

void build_screenshot(const uint8_t* pixels, const uint8_t* palette, uint8_t* out, int width, int height) {
    const uint8_t header[tga_header_size] = {
        0,
        0,
        2,  // no identification field, no colour map, uncompressed true-colour
        0,
        0,
        0,
        0,
        0,  // colour map: first entry, length, entry size
        0,
        0,
        0,
        0,  // x and y origin
        static_cast<uint8_t>(width & 0xFF),
        static_cast<uint8_t>(width >> 8),  // width, little-endian
        static_cast<uint8_t>(height & 0xFF),
        static_cast<uint8_t>(height >> 8),  // height
        24,                                 // bits per pixel
        0x20,                               // top row stored first
    };
    uint8_t* at = out;
    for (uint8_t byte : header) *at++ = byte;
    const size_t pixel_count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < pixel_count; ++i) {
        const uint8_t* entry = palette + 3 * pixels[i];
        *at++ = static_cast<uint8_t>(entry[2] << 2);
        *at++ = static_cast<uint8_t>(entry[1] << 2);
        *at++ = static_cast<uint8_t>(entry[0] << 2);
    }
}

namespace {

// Writes all of `size` bytes: 0, or the errno that stopped it.  A short
// write is a failure too: a cut-off file is no screenshot.
int write_all(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return EIO;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

// Creates a new file of a name that no other file has, next to the
// screenshot (".taluvern.tga.XXXXXX"), and sets `name` to it; -1 with errno
// set on failure.  O_EXCL: an existing name, a link among them, is never
// opened.  The mode is 0666 less the umask, as for any new file: mkstemp
// would make it 0600, and the umask cannot be read back to mend that
// everywhere (the browser build's C library reports 0777).
int create_temporary(std::string& name) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static uint64_t counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // SplitMix64 of the process, the time and a counter: a name that is
        // hard to guess, and different at the next attempt.
        uint64_t x = static_cast<uint64_t>(::getpid()) << 32 ^ ++counter ^
                     static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
        x ^= x >> 31;
        name = std::string(".") + screenshot_file_name + ".";
        for (int i = 0; i < 6; ++i, x /= 62) name += letters[x % 62];
        const int fd = create_new_file(name.c_str());
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;  // errno is EEXIST
}

// The console message and status the failure has always had; the stderr
// line adds the reason.
[[noreturn]] void fail(const char* message, const char* action, int error) {
    stderr_line(std::string("cannot ") + action + " " + screenshot_file_name + ": " + std::strerror(error));
    console_print(message);
    platform_exit(-1);
}

}  // namespace

// The picture goes to a file of its own first and replaces taluvern.tga by
// a rename only once it is whole on the disk: a failure leaves an earlier
// screenshot as it was, and a link named taluvern.tga is replaced, never
// followed.
void save_screenshot() {
    static std::vector<uint8_t> file_bytes;
    file_bytes.resize(screenshot_size_for(raster.screen_width, raster.screen_height));
    std::string temporary;
    const int fd = create_temporary(temporary);
    if (fd < 0) fail("Can't create file\n", "create", errno);
    build_screenshot(raster.visible_frame_buffer, assets.demo_palette, file_bytes.data(), raster.screen_width,
                     raster.screen_height);
    int error = write_all(fd, file_bytes.data(), file_bytes.size());
    // The demo has ended when the picture is saved, so waiting for the disk
    // costs nothing, and some file systems report a full disk only here.
    if (error == 0) error = sync_file(fd);
    // Linux closes the descriptor even when close is interrupted.
    if (::close(fd) != 0 && errno != EINTR && error == 0) error = errno;
    if (error != 0) {
        remove_file(temporary.c_str());
        fail("Can't write file\n", "write", error);
    }
    // The picture is written; what fails here is the name (a directory
    // called taluvern.tga, a folder that forbids replacing it).
    error = replace_file(temporary.c_str(), screenshot_file_name);
    if (error != 0) {
        remove_file(temporary.c_str());
        fail("Can't create file\n", "create", error);
    }
}
