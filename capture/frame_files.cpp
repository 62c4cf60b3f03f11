/*
 * Writes capture output to disk: it makes the output directory, names numbered frame files, writes
 * raw byte files, and encodes RGB frames as PNG through libpng. Every function reports failure as
 * false with a message naming the path. The PNG writer keeps libpng's setjmp/longjmp error path
 * inside a helper that holds no C++ objects, and reads the jump buffer and message from a
 * PngFailure owned by its caller.
 */
#include "capture/frame_files.h"

#include <png.h>

#include <cerrno>
#include <cinttypes>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "system/system_files.h"

bool make_output_directory(const std::string& directory, std::string& error) {
    // The name is UTF-8 on every platform.
    const std::filesystem::path folder(std::u8string(directory.begin(), directory.end()));
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    std::error_code ignored;
    // Success is judged by whether a directory exists afterwards, not by the creation's error
    // code; when no code was set, the message falls back to "it is not a directory".
    if (std::filesystem::is_directory(folder, ignored)) return true;
    error = "cannot make directory '" + directory + "': " + (code ? code.message() : "it is not a directory");
    return false;
}

std::string frame_file_name(const std::string& directory, int64_t present, const char* extension) {
    char name[64];
    // For example, present 7 with "png" gives "/screen_00007.png", and 123456 gives
    // "/screen_123456.png".
    std::snprintf(name, sizeof name, "/screen_%05" PRId64 ".%s", present, extension);
    return directory + name;
}

bool write_whole_file(const std::string& path, const void* data, size_t size, std::string& error) {
    FILE* file = open_stream(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot create '" + path + "': " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    // The write's errno is saved before fclose can overwrite it.
    const int write_errno = errno;
    // fclose flushes: a full disk may only show here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        // The errno reported is fclose's when the write itself succeeded, and the saved one
        // otherwise.
        error = "cannot write '" + path + "': " + std::strerror(written ? errno : write_errno);
        return false;
    }
    return true;
}

namespace {

// Passed to libpng as its error pointer: on_png_error fills `message` and jumps back through
// `jump`.
struct PngFailure {
    std::jmp_buf jump;
    char message[200];
};

// libpng's error handler must not return, so it copies the message, cut to 199 characters, and
// longjmps to the setjmp in write_png_stream.
[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    std::longjmp(failure->jump, 1);
}

// Warnings are dropped.
void on_png_warning(png_structp, png_const_charp) {}

// Everything that libpng may jump out of, with no C++ object in scope.
bool write_png_stream(FILE* file, const uint8_t* rgb, int width, int height, PngFailure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (png == nullptr) {
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp sits in this function, which stays active through every libpng call below; a later
    // error lands here and frees the structures.
    if (info == nullptr || setjmp(failure.jump) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The enlarged picture repeats whole rows, which the "up" filter turns
    // into zeros; with it, zlib level 2 writes a 960x720 frame about eight
    // times as fast as the default settings, a quarter larger.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 2);
    png_write_info(png, info);
    // Rows are width times 3 bytes apart; size_t keeps the offset from overflowing int on large
    // frames.
    for (int y = 0; y < height; ++y) png_write_row(png, rgb + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png_file(const std::string& path, const uint8_t* rgb, int width, int height, std::string& error) {
    FILE* file = open_stream(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    PngFailure failure{};
    // errno is cleared so that a nonzero value afterwards came from the stream during encoding.
    errno = 0;
    const bool written = write_png_stream(file, rgb, width, height, failure);
    const int write_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write '" + path + "': " + (written ? std::strerror(errno) : failure.message);
        // A libpng failure may also carry the stream's errno, which is added in parentheses after
        // libpng's message.
        if (!written && write_errno != 0) error += std::string(" (") + std::strerror(write_errno) + ")";
        return false;
    }
    return true;
}
