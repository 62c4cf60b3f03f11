/*
 * Finds title glyphs in the font sheet and blends them onto the screen; glyph_offset gives the
 * sheet offset a caller hands to blit_glyph.
 */
#include "raster/glyph_blit.h"

#include "assets/pictures.h"
#include "raster/raster_state.h"

size_t glyph_offset(int code, int detail) {
    // Glyphs sit twenty to a sheet row: code 53 gives glyph 21, one glyph row down and 16 * detail
    // bytes across.
    const int glyph = code - 32;
    const size_t k = static_cast<size_t>(detail);
    return static_cast<size_t>(glyph / 20) * glyph_height * k * font_width * k +
           static_cast<size_t>(glyph % 20) * glyph_width * k;
}

void blit_glyph(const uint8_t* glyph, uint8_t* destination, const uint8_t* blend_row) {
    const int k = raster.detail;
    const int width = glyph_width * k;
    const int height = glyph_height * k;
    const size_t pitch = static_cast<size_t>(raster.screen_width);
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            const uint8_t s = glyph[x];
            if (s != 0) destination[x] = blend_row[s * 256 + destination[x]];
        }
        glyph += pitch;
        destination += pitch;
    }
}
