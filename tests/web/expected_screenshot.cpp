// expected_screenshot FRAME.raw PALETTE.raw OUT.tga: the file the native
// program's "s" key writes for that frame, made by the program's own writer,
// for the web page's screenshot test.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "flow/platform.h"
#include "flow/screenshot.h"
#include "raster/raster_state.h"

// save_screenshot's failure exits, which this tool never takes.
void console_print(const char* text) { std::fputs(text, stderr); }
void platform_exit(int status) { std::exit(status); }

namespace {

bool read_exactly(const char* path, std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    const size_t wanted = bytes.size();
    const size_t got = std::fread(bytes.data(), 1, wanted, file);
    const bool longer = std::fgetc(file) != EOF;
    std::fclose(file);
    return got == wanted && !longer;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: expected_screenshot FRAME.raw PALETTE.raw OUT.tga\n", stderr);
        return 2;
    }
    std::vector<uint8_t> pixels(raster.screen_size);
    std::vector<uint8_t> palette(768);
    if (!read_exactly(argv[1], pixels) || !read_exactly(argv[2], palette)) {
        std::fputs("expected_screenshot: cannot read a 64000-byte frame and a 768-byte palette\n", stderr);
        return 1;
    }
    std::vector<uint8_t> file(screenshot_size);
    build_screenshot(pixels.data(), palette.data(), file.data());
    std::FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fputs("expected_screenshot: cannot write the file\n", stderr);
        return 1;
    }
    return 0;
}
