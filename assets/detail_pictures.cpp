#include "assets/detail_pictures.h"

#include <cstring>
#include <new>

namespace {

// Placeholder until the painted pictures land: every 1x pixel becomes a
// K x K block.  Header and palette are those of the 1x picture with the new
// size.
bool enlarge(int detail, const std::vector<uint8_t>& source, int width, int height, std::vector<uint8_t>& out) {
    const int out_width = width * detail;
    const int out_height = height * detail;
    try {
        out.assign(image_pixel_offset + size_t(out_width) * size_t(out_height), 0);
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
    const ImageHeader header = make_image_header(uint16_t(out_width), uint16_t(out_height));
    std::memcpy(out.data(), &header, sizeof header);
    std::memcpy(out.data() + image_palette_offset, source.data() + image_palette_offset, 768);
    const uint8_t* in = source.data() + image_pixel_offset;
    uint8_t* pixels = out.data() + image_pixel_offset;
    for (int y = 0; y < out_height; ++y) {
        const uint8_t* in_row = in + size_t(y / detail) * size_t(width);
        uint8_t* row = pixels + size_t(y) * size_t(out_width);
        for (int x = 0; x < out_width; ++x) row[x] = in_row[x / detail];
    }
    return true;
}

}  // namespace

bool make_detail_pictures(int detail, const std::vector<uint8_t>& background_1x, const std::vector<uint8_t>& font_1x,
                          std::vector<uint8_t>& background, std::vector<uint8_t>& font) {
    background.clear();
    font.clear();
    if (detail < min_detail || detail > max_detail || background_1x.size() != background_image_size ||
        font_1x.size() != font_image_size) {
        return false;
    }
    if (detail == 1) {
        try {
            background = background_1x;
            font = font_1x;
        } catch (const std::bad_alloc&) {
            background.clear();
            font.clear();
            return false;
        }
        return true;
    }
    if (!enlarge(detail, background_1x, background_width, background_height, background) ||
        !enlarge(detail, font_1x, font_width, font_height, font)) {
        background.clear();
        font.clear();
        return false;
    }
    return true;
}
