#include "tools/pictures/title_preview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/pictures/font_renderer.h"

namespace {

constexpr int view_width = 320;
constexpr int view_height = 200;

// The title's camera sits at x = -480, y = -420 units: 3 units a pixel puts
// the window's top-left at picture row 140 + 140, column 160 - 160.
constexpr int window_row = 280;
constexpr int window_column = 0;
constexpr int camera_cx = -160;
constexpr int camera_cy = -140;

const char* const title_lines[] = {
    " ORVA, KESTO & LIRU ", "     present you    ", "   the first demo   ",
    " they made together ", "      on PC ...     ", " What's more boring ",
    "       than a       ", "      TALU VERN     ", "          ?         ",
};

struct Moment {
    int line;   // 0-based index into title_lines
    int phase;  // 1055 (entering at the bottom) down to 1
};

// Every line once, at a moment of its fade: level 96, 200 and 300 on the
// way in, full strength, then 300, 160 and 60 on the way out.
const Moment moments[preview_columns * preview_rows] = {
    {0, 960}, {1, 856}, {2, 756}, {3, 600}, {4, 528}, {5, 450}, {6, 300}, {7, 160}, {8, 60},
};

std::vector<uint8_t> make_blend_table() {
    std::vector<uint8_t> table(512 * 256);
    for (int row = 0; row < 512; ++row) {
        for (int d = 0; d < 256; ++d) {
            int value;
            if (row < 128) {
                value = d;
            } else if (row < 256) {
                value = std::min(row - 128 + d % 128, 127);
            } else {
                value = std::min(256 - ((row - 256 - d % 128) / 2), 255);
            }
            table[row * 256 + d] = static_cast<uint8_t>(value);
        }
    }
    return table;
}

}  // namespace

std::vector<uint8_t> make_title_preview(const std::vector<uint8_t>& background, const std::vector<uint8_t>& sheet,
                                        const uint8_t* palette) {
    std::vector<uint8_t> recoloured(sheet);
    for (uint8_t& p : recoloured)
        if (p != 0) p = static_cast<uint8_t>(127 - p);
    std::vector<uint8_t> table = make_blend_table();

    int out_width = preview_frame_width * preview_columns;
    int out_height = preview_frame_height * preview_rows;
    std::vector<uint8_t> rgb(static_cast<size_t>(out_width) * out_height * 3);
    std::vector<uint8_t> view(view_width * view_height);

    for (int m = 0; m < preview_columns * preview_rows; ++m) {
        const Moment& moment = moments[m];
        for (int y = 0; y < view_height; ++y)
            std::memcpy(&view[y * view_width], &background[(window_row + y) * 640 + window_column], view_width);

        int level = std::min(528 - std::abs(moment.phase - 528), 384);
        int top = moment.phase / 6;
        const char* text = title_lines[moment.line];
        for (int i = 0; i < 20; ++i) {
            int g = static_cast<unsigned char>(text[i]) - 32;
            const uint8_t* glyph = &recoloured[(g / glyphs_per_row) * glyph_height * sheet_width + (g % glyphs_per_row) * glyph_width];
            for (int y = 0; y < glyph_height; ++y)
                for (int x = 0; x < glyph_width; ++x) {
                    uint8_t s = glyph[y * sheet_width + x];
                    if (s == 0) continue;
                    uint8_t& d = view[(top + y) * view_width + 16 * i + x];
                    d = table[(level + s) * 256 + d];
                }
        }

        // The ripple, at the tick this phase is reached.
        int tick = (1055 * moment.line + 1055 - moment.phase) / 2;
        int t = tick * 2 / 3;
        int columns[view_width];
        int rows[view_height];
        for (int i = 0; i < view_width; ++i) {
            double phase = std::fmod((camera_cx + i + t) * 0.05, 6.283185307179586);
            columns[i] = static_cast<int>(i * 300.0 * 0.003125 + (std::cos(phase) + 1.0) * 10.0);
        }
        for (int j = 0; j < view_height; ++j) {
            double phase = std::fmod(((-camera_cy + j) + t * 1.7) * 0.09090909090909091, 6.283185307179586);
            rows[j] = static_cast<int>(j * 197.0 * 0.005 + (std::cos(phase) + 1.0) * 1.5);
        }

        int ox = (m % preview_columns) * preview_frame_width;
        int oy = (m / preview_columns) * preview_frame_height;
        for (int y = 0; y < preview_frame_height; ++y) {
            int sy = rows[y * view_height / preview_frame_height];
            for (int x = 0; x < preview_frame_width; ++x) {
                int sx = columns[x * view_width / preview_frame_width];
                uint8_t index = view[sy * view_width + sx];
                uint8_t* out = &rgb[(static_cast<size_t>(oy + y) * out_width + ox + x) * 3];
                std::memcpy(out, &palette[index * 3], 3);
            }
        }
    }
    return rgb;
}
