#include "tools/pictures/font_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace {

// Glyphs are rendered at four times the cell size and reduced, which gives
// even anti-aliasing and room to measure how deep inside a stroke a pixel is.
constexpr int oversample = 4;
constexpr int hi_width = glyph_width * oversample;
constexpr int hi_height = glyph_height * oversample;
constexpr int em_pixels = 21;        // size of the font in sheet pixels
constexpr int baseline_hi = 74;      // oversampled rows above the baseline in a cell
constexpr int max_ink_width = 15;    // ink columns a glyph may use
constexpr double condense = 0.80;    // bold sans is wide: narrow it for the 16-pixel grid
constexpr FT_Pos embolden = 80;      // extra stroke weight, 26.6 oversampled pixels

// Ink of a pixel: its coverage, brighter towards the middle of a stroke.
constexpr double edge_ink = 70.0;
constexpr double core_ink = 126.0;
constexpr double core_depth = 1.1;   // sheet pixels from the edge to full brightness

bool render_hi(FT_Face face, unsigned long code, double x_scale, std::vector<double>& coverage, int& ink_width,
               std::string& error) {
    FT_Matrix matrix;
    matrix.xx = static_cast<FT_Fixed>(x_scale * 65536.0);
    matrix.xy = 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    FT_Set_Transform(face, &matrix, nullptr);
    FT_GlyphSlot slot = face->glyph;
    if (FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) || slot->format != FT_GLYPH_FORMAT_OUTLINE ||
        FT_Outline_EmboldenXY(&slot->outline, embolden, embolden / 2) ||
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) {
        error = "cannot render character " + std::to_string(code);
        return false;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    ink_width = static_cast<int>(bitmap.width);
    coverage.assign(hi_width * hi_height, 0.0);
    int left = (hi_width - static_cast<int>(bitmap.width)) / 2;
    int top = baseline_hi - slot->bitmap_top;
    int bottom = top + static_cast<int>(bitmap.rows);
    if (top < 0 || bottom > hi_height) {
        error = "character " + std::to_string(code) + " does not fit its cell";
        return false;
    }
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned col = 0; col < bitmap.width; ++col) {
            int x = left + static_cast<int>(col);
            int y = top + static_cast<int>(row);
            if (x < 0 || x >= hi_width || y < 0 || y >= hi_height) continue;
            coverage[y * hi_width + x] = bitmap.buffer[row * bitmap.pitch + col] / 255.0;
        }
    }
    return true;
}

// Chamfer distance (in oversampled pixels) from each inked pixel to the
// nearest pixel outside the glyph.
std::vector<double> depth_inside(const std::vector<double>& coverage) {
    const double far = 1e6;
    std::vector<double> d(coverage.size());
    for (size_t i = 0; i < coverage.size(); ++i) d[i] = coverage[i] >= 0.5 ? far : 0.0;
    auto at = [&](int x, int y) { return (x < 0 || y < 0 || x >= hi_width || y >= hi_height) ? 0.0 : d[y * hi_width + x]; };
    const double diag = 1.41421356;
    for (int y = 0; y < hi_height; ++y)
        for (int x = 0; x < hi_width; ++x) {
            double& v = d[y * hi_width + x];
            if (v == 0.0) continue;
            v = std::min({v, at(x - 1, y) + 1.0, at(x, y - 1) + 1.0, at(x - 1, y - 1) + diag, at(x + 1, y - 1) + diag});
        }
    for (int y = hi_height - 1; y >= 0; --y)
        for (int x = hi_width - 1; x >= 0; --x) {
            double& v = d[y * hi_width + x];
            if (v == 0.0) continue;
            v = std::min({v, at(x + 1, y) + 1.0, at(x, y + 1) + 1.0, at(x + 1, y + 1) + diag, at(x - 1, y + 1) + diag});
        }
    return d;
}

void reduce_into_cell(const std::vector<double>& coverage, uint8_t* cell_origin) {
    std::vector<double> depth = depth_inside(coverage);
    for (int y = 0; y < glyph_height; ++y) {
        for (int x = 0; x < glyph_width; ++x) {
            double cover = 0.0;
            double deep = 0.0;
            for (int sy = 0; sy < oversample; ++sy)
                for (int sx = 0; sx < oversample; ++sx) {
                    int i = (y * oversample + sy) * hi_width + x * oversample + sx;
                    cover += coverage[i];
                    deep += depth[i];
                }
            cover /= oversample * oversample;
            deep /= oversample * oversample * oversample;  // mean depth in sheet pixels
            uint8_t value = 0;
            if (cover > 0.04) {
                double t = std::min(deep / core_depth, 1.0);
                double ink = cover * (edge_ink + (core_ink - edge_ink) * t * t * (3.0 - 2.0 * t));
                value = static_cast<uint8_t>(std::clamp(std::lround(ink), 1l, 126l));
            }
            cell_origin[y * sheet_width + x] = value;
        }
    }
}

}  // namespace

bool render_font_sheet(const std::string& font_path, std::vector<uint8_t>& sheet, std::string& error) {
    sheet.assign(sheet_width * sheet_height, 0);
    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        error = "cannot start FreeType";
        return false;
    }
    FT_Face face;
    if (FT_New_Face(library, font_path.c_str(), 0, &face)) {
        FT_Done_FreeType(library);
        error = "cannot open font " + font_path;
        return false;
    }
    bool ok = FT_Set_Pixel_Sizes(face, 0, em_pixels * oversample) == 0;
    if (!ok) error = "cannot size font " + font_path;
    std::vector<double> coverage;
    for (unsigned long code = 33; ok && code <= 126; ++code) {
        int ink_width = 0;
        double x_scale = condense;
        ok = render_hi(face, code, x_scale, coverage, ink_width, error);
        if (ok && ink_width > max_ink_width * oversample) {
            // Too wide for the cell even condensed (W, M, @): narrow it more.
            x_scale *= static_cast<double>(max_ink_width * oversample) / ink_width;
            ok = render_hi(face, code, x_scale, coverage, ink_width, error);
        }
        if (!ok) break;
        int g = static_cast<int>(code) - 32;
        uint8_t* cell = &sheet[(g / glyphs_per_row) * glyph_height * sheet_width + (g % glyphs_per_row) * glyph_width];
        reduce_into_cell(coverage, cell);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}
