/*
 * Builds the program's square RGB icons by sampling the art directly: each icon pixel averages an
 * 8x8 grid of sample points, and each point takes the palette colour of either an inked pixel of
 * the "TV" glyphs from the 1x font sheet or, where no glyph ink falls, the centred square of the
 * 640x480 background. make_icon does the sampling and averaging for one size. write_icons creates
 * the icons directory and writes one PNG per entry of icon_sizes, stopping at the first file that
 * cannot be written.
 */
#include "tools/pictures/icon_maker.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tools/pictures/background_painter.h"
#include "tools/pictures/font_renderer.h"
#include "tools/pictures/png_writer.h"

namespace {

constexpr char icon_text[] = "TV";
constexpr int text_glyphs = 2;
// The text's box, as fractions of the icon's side: glyphs keep their 16:24
// shape side by side.
constexpr double text_width = 0.84;
// 0.84 * 24 / (16 * 2) = 0.63, so the box is 0.84 of the side wide and 0.63 tall, and each glyph
// keeps its 16:24 shape.
constexpr double text_height = text_width * glyph_height / (glyph_width * text_glyphs);
constexpr int text_entry = 128 + 80;  // palette entry of the letters
constexpr int subsamples = 8;  // per axis: each icon pixel averages 64 points of the art

// The art at (u, v), both in [0, 1): RGB of one palette entry.
const uint8_t* art_at(const std::vector<uint8_t>& background, const std::vector<uint8_t>& sheet, const uint8_t* palette,
                      double u, double v) {
    // Text first, in one glowing red of the fish's ramp.
    const double tx = (u - (1 - text_width) / 2) / text_width;
    // Maps the point into the text box, which is centred in the icon: u = 0.5 gives tx = (0.5 -
    // 0.08) / 0.84 = 0.5.
    const double ty = (v - (1 - text_height) / 2) / text_height;
    if (tx >= 0 && tx < 1 && ty >= 0 && ty < 1) {
        // column runs 0..31 across both glyphs. column / 16 picks the character and column % 16
        // the column inside its cell. For 'T' (84), the cell is 52, which sits in sheet row 2 and
        // column 12, so x = 192 + column % 16 and y = 48 + row.
        const int column = static_cast<int>(tx * glyph_width * text_glyphs);
        const int row = static_cast<int>(ty * glyph_height);
        const int cell = static_cast<unsigned char>(icon_text[column / glyph_width]) - 32;
        const int x = (cell % glyphs_per_row) * glyph_width + column % glyph_width;
        const int y = (cell / glyphs_per_row) * glyph_height + row;
        const uint8_t ink = sheet[static_cast<size_t>(y) * sheet_width + x];
        // Any nonzero ink counts as a full letter pixel, whatever its shade. The letter edges are
        // smoothed only by the 64-point averaging in make_icon.
        if (ink != 0) return palette + 3 * text_entry;
    }
    // The middle square of the background.
    const int side = std::min(painting_width, painting_height);
    // side is 480, so the square starts 80 columns in and spans columns 80..559 and rows 0..479.
    // Since u and v stay below 1, the index stays inside the painting.
    const int x = (painting_width - side) / 2 + static_cast<int>(u * side);
    const int y = (painting_height - side) / 2 + static_cast<int>(v * side);
    return palette + 3 * background[static_cast<size_t>(y) * painting_width + x];
}

}  // namespace

std::vector<uint8_t> make_icon(const std::vector<uint8_t>& background, const std::vector<uint8_t>& sheet,
                               const uint8_t* palette, int size) {
    std::vector<uint8_t> rgb(static_cast<size_t>(size) * size * 3);
    // The points sit at the centres of a (size * 8)-square grid over [0, 1), so no point lands on
    // an edge of the unit square.
    const double step = 1.0 / (size * subsamples);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int sum[3] = {0, 0, 0};
            for (int sy = 0; sy < subsamples; ++sy)
                for (int sx = 0; sx < subsamples; ++sx) {
                    const uint8_t* colour = art_at(background, sheet, palette, (x * subsamples + sx + 0.5) * step,
                                                   (y * subsamples + sy + 0.5) * step);
                    for (int c = 0; c < 3; ++c) sum[c] += colour[c];
                }
            uint8_t* out = &rgb[(static_cast<size_t>(y) * size + x) * 3];
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>((sum[c] + subsamples * subsamples / 2) / (subsamples * subsamples));
        }
    }
    return rgb;
}

bool write_icons(const std::string& directory, const std::vector<uint8_t>& background,
                 const std::vector<uint8_t>& sheet, const uint8_t* palette) {
    std::error_code error;
    // A failure here is not checked; it shows up as a failed PNG write below.
    std::filesystem::create_directories(directory, error);
    for (int size : icon_sizes) {
        const std::string path = directory + "/taluvern_" + std::to_string(size) + ".png";
        if (!write_rgb_png(path, make_icon(background, sheet, palette, size), size, size)) {
            std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
            return false;
        }
        std::printf("%s: %dx%d\n", path.c_str(), size, size);
    }
    return true;
}
