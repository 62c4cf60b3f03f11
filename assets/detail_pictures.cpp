#include "assets/detail_pictures.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

DetailArtSource art_source{};

// Unpacks a blob of the art source into a picture of width x height whose
// header and palette must be those the 1x picture has at that size.
bool unpack_art(std::span<const uint8_t> blob, int width, int height, const std::vector<uint8_t>& picture_1x,
                std::vector<uint8_t>& out) {
    if (blob.empty()) return false;
    const size_t size = image_pixel_offset + size_t(width) * size_t(height);
    if (unpack_image(PackedImage{blob.data(), blob.size()}, size, out) != UnpackResult::ok) return false;
    const ImageHeader header = make_image_header(uint16_t(width), uint16_t(height));
    return std::memcmp(out.data(), &header, sizeof header) == 0 &&
           std::memcmp(out.data() + image_palette_offset, picture_1x.data() + image_palette_offset,
                       image_pixel_offset - image_palette_offset) == 0;
}

// Where an output pixel's centre falls between two source pixels: the
// nearer-left source index and the weight of the right one in 0..scale.
struct Tap {
    int index;
    int weight;
};

// Output pixel i of a picture enlarged from `from` to `to` times the 1x size
// has its centre at source position ((2i + 1) from - to) / (2 to); kept as a
// fraction so every build gives the same bytes.
std::vector<Tap> taps(int out_count, int in_count, int from, int to) {
    std::vector<Tap> result(static_cast<size_t>(out_count));
    const int scale = 2 * to;
    for (int i = 0; i < out_count; ++i) {
        int numerator = (2 * i + 1) * from - to;
        Tap tap{0, 0};
        if (numerator > 0) tap = {numerator / scale, numerator % scale};
        if (tap.index >= in_count - 1) tap = {in_count - 1, 0};
        result[size_t(i)] = tap;
    }
    return result;
}

// Smooth (bilinear) enlargement of the pixels of a `from`-detail background
// to `to`-detail; the ramp's entries rise evenly in brightness, so blending
// entries blends the light.  Integer arithmetic, rounded half up.
void enlarge_smoothly(const uint8_t* in, int in_width, int in_height, int from, int to, uint8_t* out, int out_width,
                      int out_height) {
    const std::vector<Tap> columns = taps(out_width, in_width, from, to);
    const std::vector<Tap> rows = taps(out_height, in_height, from, to);
    const uint32_t scale = uint32_t(2 * to);
    const uint32_t half = scale * scale / 2;
    for (int y = 0; y < out_height; ++y) {
        const Tap row = rows[size_t(y)];
        const uint8_t* upper = in + size_t(row.index) * size_t(in_width);
        const uint8_t* lower = row.weight ? upper + in_width : upper;
        const uint32_t wy = uint32_t(row.weight);
        uint8_t* line = out + size_t(y) * size_t(out_width);
        for (int x = 0; x < out_width; ++x) {
            const Tap column = columns[size_t(x)];
            const int right = column.weight ? column.index + 1 : column.index;
            const uint32_t wx = uint32_t(column.weight);
            const uint32_t top = upper[column.index] * (scale - wx) + upper[right] * wx;
            const uint32_t bottom = lower[column.index] * (scale - wx) + lower[right] * wx;
            line[x] = uint8_t((top * (scale - wy) + bottom * wy + half) / (scale * scale));
        }
    }
}

bool make_background(int detail, const std::vector<uint8_t>& background_1x, std::vector<uint8_t>& background) {
    const int painted = painted_background_detail(detail);
    if (!art_source.background_pak) return false;
    std::vector<uint8_t> painting;
    if (!unpack_art(art_source.background_pak(painted), detail_background_width(painted),
                    detail_background_height(painted), background_1x, painting))
        return false;
    if (painted == detail) {
        background.swap(painting);
        return true;
    }
    const int width = detail_background_width(detail);
    const int height = detail_background_height(detail);
    background.assign(detail_background_image_size(detail), 0);
    const ImageHeader header = make_image_header(uint16_t(width), uint16_t(height));
    std::memcpy(background.data(), &header, sizeof header);
    std::memcpy(background.data() + image_palette_offset, painting.data() + image_palette_offset,
                image_pixel_offset - image_palette_offset);
    enlarge_smoothly(painting.data() + image_pixel_offset, detail_background_width(painted),
                     detail_background_height(painted), painted, detail, background.data() + image_pixel_offset, width,
                     height);
    return true;
}

}  // namespace

void set_detail_art_source(DetailArtSource source) { art_source = source; }

bool make_detail_pictures(int detail, const std::vector<uint8_t>& background_1x, const std::vector<uint8_t>& font_1x,
                          std::vector<uint8_t>& background, std::vector<uint8_t>& font) {
    background.clear();
    font.clear();
    if (detail < min_detail || detail > max_detail || background_1x.size() != background_image_size ||
        font_1x.size() != font_image_size) {
        return false;
    }
    bool ok = false;
    try {
        if (detail == 1) {
            background = background_1x;
            font = font_1x;
            ok = true;
        } else {
            ok = art_source.font_pak && make_background(detail, background_1x, background) &&
                 unpack_art(art_source.font_pak(detail), detail_font_width(detail), detail_font_height(detail), font_1x,
                            font);
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        background.clear();
        font.clear();
    }
    return ok;
}
