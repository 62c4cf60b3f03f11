#pragma once
// The "s" key's screenshot: the visible picture as an uncompressed 24-bit TGA.
#include <cstddef>
#include <cstdint>

inline constexpr size_t tga_header_size = 18;
inline constexpr size_t screenshot_size = 192018;  // header + 320x200 pixels of blue, green, red
inline constexpr const char* screenshot_file_name = "taluvern.tga";

// Bytes of the screenshot of a width x height picture (320K x 200K at detail K).
constexpr size_t screenshot_size_for(int width, int height) {
    return tga_header_size + 3 * static_cast<size_t>(width) * static_cast<size_t>(height);
}
static_assert(screenshot_size_for(320, 200) == screenshot_size);

// Header, then each pixel of `pixels` (palette indices, top row first, width
// x height) as 4 x blue, 4 x green, 4 x red of its entry in `palette` (6-bit
// values).  `out` holds screenshot_size_for(width, height) bytes.
void build_screenshot(const uint8_t* pixels, const uint8_t* palette, uint8_t* out, int width = 320, int height = 200);

// Writes raster.visible_frame_buffer (the raster's screen size) through assets.demo_palette to "taluvern.tga" in the
// current directory: to a new file first, renamed over taluvern.tga once it
// is whole (a link of that name is replaced, not followed).  On failure
// writes one stderr line with the reason, prints "Can't create file\n" (no
// file could be made, or taluvern.tga cannot be replaced) or
// "Can't write file\n" (the picture could not be stored), leaves an earlier
// taluvern.tga as it was and ends the program with status -1.
void save_screenshot();
