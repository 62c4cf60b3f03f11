#pragma once
// Files of the capture: one per frame in a directory, written whole.
#include <cstddef>
#include <cstdint>
#include <string>

// Makes `directory` (and its parents) unless it is already a directory.
bool make_output_directory(const std::string& directory, std::string& error);

// directory/screen_NNNNN.extension, NNNNN the present number from 00000
// (more digits from 100000 on).
std::string frame_file_name(const std::string& directory, int64_t present, const char* extension);

// Creates or replaces `path` with `size` bytes; false with `error` set when
// any step fails (the file may then be incomplete).
bool write_whole_file(const std::string& path, const void* data, size_t size, std::string& error);

// An RGB picture (top row first, 3 bytes a pixel) as an 8-bit PNG.
bool write_png_file(const std::string& path, const uint8_t* rgb, int width, int height, std::string& error);
