/*
 * Turns palette-indexed pictures into RGB PNG files with libpng. write_indexed_png looks each
 * index up in the palette, builds an enlarged RGB buffer and hands it to write_rgb_png.
 * write_rgb_png writes that buffer row by row at compression level 9 and returns false if the file
 * cannot be opened or libpng fails.
 */
#include "tools/pictures/png_writer.h"

#include <png.h>

#include <cstdio>

bool write_rgb_png(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp back to this setjmp, so a failure in any later png call
    // lands in this branch, which frees what was created, closes the file and returns false.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<size_t>(y) * width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The result of fclose decides success, so a failed final flush also returns false.
    return std::fclose(file) == 0;
}

bool write_indexed_png(const std::string& path, const uint8_t* pixels, int width, int height,
                       const uint8_t* palette, int scale_x, int scale_y) {
    int out_width = width * scale_x;
    int out_height = height * scale_y;
    std::vector<uint8_t> rgb(static_cast<size_t>(out_width) * out_height * 3);
    for (int y = 0; y < out_height; ++y) {
        for (int x = 0; x < out_width; ++x) {
            // Integer division maps each output pixel back to its source pixel; with scale_x =
            // scale_y = 2, output pixel (5, 3) reads source pixel (2, 1).
            uint8_t index = pixels[(y / scale_y) * width + x / scale_x];
            uint8_t* out = &rgb[(static_cast<size_t>(y) * out_width + x) * 3];
            out[0] = palette[index * 3 + 0];
            out[1] = palette[index * 3 + 1];
            out[2] = palette[index * 3 + 2];
        }
    }
    return write_rgb_png(path, rgb, out_width, out_height);
}
