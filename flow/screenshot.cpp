#include "flow/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "assets/palette.h"
#include "raster/present.h"
#include "flow/platform.h"

void build_screenshot(const uint8_t* pixels, const uint8_t* palette, uint8_t* out) {
    const uint8_t header[tga_header_size] = {
        0, 0, 2,     // no identification field, no colour map, uncompressed true-colour
        0, 0, 0, 0, 0,  // colour map: first entry, length, entry size
        0, 0, 0, 0,  // x and y origin
        0x40, 0x01,  // width 320
        0xC8, 0x00,  // height 200
        24,          // bits per pixel
        0x20,        // top row stored first
    };
    uint8_t* at = out;
    for (uint8_t byte : header) *at++ = byte;
    for (size_t i = 0; i < screen_size; ++i) {
        const uint8_t* entry = palette + 3 * pixels[i];
        *at++ = static_cast<uint8_t>(entry[2] << 2);
        *at++ = static_cast<uint8_t>(entry[1] << 2);
        *at++ = static_cast<uint8_t>(entry[0] << 2);
    }
}

namespace {

// Writes all of `size` bytes; false if any of them could not be stored.
bool write_all(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

void save_screenshot() {
    static std::vector<uint8_t> file_bytes(screenshot_size);
    const int fd = ::open(screenshot_file_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        console_print("Can't create file\n");
        platform_exit(-1);
    }
    build_screenshot(visible_frame_buffer, demo_palette, file_bytes.data());
    // A short write is a failure too: a cut-off file is no screenshot.
    const bool written = write_all(fd, file_bytes.data(), file_bytes.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        console_print("Can't write file\n");
        platform_exit(-1);
    }
}
