#pragma once
// Everything start-up makes, in one record: the two unpacked pictures and the
// tables derived from them.  assets_reset() puts it back as before start-up,
// in one step.
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t glyph_blend_table_size = 512 * 256;

struct AssetState {
    // Header, 768-byte palette, pixels (see assets/pictures.h).
    std::vector<uint8_t> background_image;
    std::vector<uint8_t> font_image;
    // The title has turned the font sheet's pixels into blend-table rows
    // (recolour_font_sheet): a sheet made later must be turned alike.
    bool font_sheet_recoloured = false;

    // The demo's one palette: 256 entries of red, green, blue as 6-bit DAC
    // values (0..63).  0..127: black to white through cyan; 128..255: black
    // to white through red (see assets/palette.h).
    uint8_t demo_palette[768]{};
    // [light * 256 + colour] -> palette index of the red ramp (128..255).
    uint8_t shade_table[256 * 256]{};
    // The spot map directly followed by the ring map; 256x256 light levels
    // each, [row * 256 + column], centre cell (128, 128).
    uint8_t light_maps[2 * 256 * 256]{};
    // [row * 256 + column] -> cell index (row * 256 + column) at radius 128 - r.
    uint16_t light_flip_table[256 * 256]{};
    // The title's blend table, 512 rows of 256: [level + glyph pixel][pixel
    // underneath] -> new pixel.  Rows 0..127 keep the pixel, 128..255
    // brighten it within the first ramp, 256..511 turn it into a colour of
    // the second ramp.
    uint8_t glyph_blend_table[glyph_blend_table_size]{};
};

extern AssetState assets;

// Frees the pictures and zeroes every table.
void assets_reset();
