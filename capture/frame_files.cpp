#include "capture/frame_files.h"

#include <png.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

bool make_output_directory(const std::string& directory, std::string& error) {
    std::error_code code;
    std::filesystem::create_directories(directory, code);
    if (std::filesystem::is_directory(directory)) return true;
    error = "cannot make directory '" + directory + "': " + (code ? code.message() : "it is not a directory");
    return false;
}

std::string frame_file_name(const std::string& directory, int64_t present, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "/screen_%05" PRId64 ".%s", present, extension);
    return directory + name;
}

bool write_whole_file(const std::string& path, const void* data, size_t size, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot create '" + path + "': " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    const int write_errno = errno;
    // fclose flushes: a full disk may only show here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write '" + path + "': " + std::strerror(written ? errno : write_errno);
        return false;
    }
    return true;
}

bool write_png_file(const std::string& path, const uint8_t* rgb, int width, int height, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    errno = 0;
    if (png_image_write_to_file(&image, path.c_str(), 0, rgb, 0, nullptr) == 0) {
        error = "cannot write '" + path + "': " + image.message;
        if (errno != 0) error += std::string(" (") + std::strerror(errno) + ")";
        png_image_free(&image);
        return false;
    }
    return true;
}
