#include "raster/glyph_blit.h"

#include "assets/pictures.h"
#include "raster/raster_context.h"

size_t glyph_offset(int code) {
    const int glyph = code - 32;
    return static_cast<size_t>(glyph / 20) * glyph_height * font_width + static_cast<size_t>(glyph % 20) * glyph_width;
}

void blit_glyph(const uint8_t* glyph, uint8_t* destination, const uint8_t* blend_row) {
    for (int row = 0; row < glyph_height; ++row) {
        for (int x = 0; x < glyph_width; ++x) {
            const uint8_t s = glyph[x];
            if (s != 0) destination[x] = blend_row[s * 256 + destination[x]];
        }
        glyph += screen_width;
        destination += screen_width;
    }
}
