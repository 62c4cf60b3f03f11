#include "assets/palette.h"

#include <algorithm>
#include <cstring>

#include "assets/packed_image.h"
#include "assets/pictures.h"

namespace {
// Only the first 100 rows of the 640-wide background are remapped; 100K rows
// of a background at detail K (640K x 480K).
size_t remapped_background_pixels(size_t picture_size) {
    for (size_t k = 2; k <= 8; ++k)
        if (picture_size == image_pixel_offset + 640 * k * 480 * k) return 64000 * k * k;
    return 64000;
}
}  // namespace

void build_demo_palette() {
    // Without a picture there is nothing to take: black rather than stale data.
    if (assets.background_image.size() < image_pixel_offset) {
        std::memset(assets.demo_palette, 0, sizeof assets.demo_palette);
        return;
    }
    const uint8_t* picture_palette = assets.background_image.data() + image_palette_offset;
    for (int k = 0; k < 768; ++k) assets.demo_palette[k] = uint8_t(picture_palette[k] >> 2);
}

void remap_to_palette(const uint8_t* target_palette, const uint8_t* source_palette, uint8_t* pixels, size_t count) {
    uint8_t colour_map[256];
    for (int i = 0; i < 256; ++i) {
        const uint8_t* s = source_palette + 3 * i;
        int distance[256];
        for (int j = 0; j < 256; ++j) {
            const uint8_t* t = target_palette + 3 * j;
            // Differences as signed 8-bit values; exact for 6-bit components.
            int dr = int8_t(uint8_t(s[0] - t[0]));
            int dg = int8_t(uint8_t(s[1] - t[1]));
            int db = int8_t(uint8_t(s[2] - t[2]));
            distance[j] = dr * dr + dg * dg + db * db;
        }
        // The nearest entry; among equally near entries the highest index wins.
        int best_distance = distance[0];
        for (int j = 1; j < 256; ++j) best_distance = std::min(best_distance, distance[j]);
        int best_index = 255;
        while (distance[best_index] != best_distance) --best_index;
        colour_map[i] = uint8_t(best_index);
    }
    for (size_t k = 0; k < count; ++k) pixels[k] = colour_map[pixels[k]];
}

void remap_background() {
    if (assets.background_image.size() < image_pixel_offset) return;
    uint8_t* picture_palette = assets.background_image.data() + image_palette_offset;
    for (int k = 0; k < 768; ++k) picture_palette[k] = uint8_t(picture_palette[k] >> 2);
    size_t count = std::min(remapped_background_pixels(assets.background_image.size()),
                            assets.background_image.size() - image_pixel_offset);
    remap_to_palette(assets.demo_palette, picture_palette, assets.background_image.data() + image_pixel_offset, count);
}
