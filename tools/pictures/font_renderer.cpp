#include "tools/pictures/font_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace {

// Glyphs are rendered at four times the cell size and reduced, which gives
// each sheet pixel the share of it that the glyph covers.
// Sizes are those of the 1x sheet; a sheet at detail K multiplies each by K.
constexpr int oversample = 4;
constexpr int em_pixels = 22;        // size of the font in sheet pixels: capitals 16 rows tall
constexpr int baseline_hi = 74;      // oversampled rows above the baseline in a cell
constexpr double advance_pixels = 15.0;  // the face's advance, stretched to nearly the whole cell
constexpr FT_Pos embolden = 64;      // extra stroke weight, 26.6 oversampled pixels

// The cell at a detail: glyph and oversampled sizes in its own pixels.
struct Cell {
    int detail;
    int width;      // glyph_width * detail
    int height;     // glyph_height * detail
    int hi_width;   // width * oversample
    int hi_height;  // height * oversample
    int sheet_width;
};

Cell cell_at(int detail) {
    return {detail, glyph_width * detail, glyph_height * detail, glyph_width * detail * oversample,
            glyph_height * detail * oversample, sheet_width * detail};
}

// Ink of a pixel from its coverage.  The title fades a pixel in by adding
// the fade level to 127 - ink, so pixels of one ink value cross each step
// of the fade together: with every inked pixel within a few values of the
// top, a letter fades in and out as a whole, and only its rim is a shade
// darker at full strength.
constexpr double least_coverage = 0.3;  // below this a pixel stays transparent
constexpr double rim_ink = 114.0;       // at least_coverage
constexpr double full_ink = 126.0;      // fully covered

bool render_hi(FT_Face face, const Cell& cell, unsigned long code, double x_scale, std::vector<double>& coverage,
               std::string& error) {
    const int hi_width = cell.hi_width;
    const int hi_height = cell.hi_height;
    FT_Matrix matrix;
    matrix.xx = static_cast<FT_Fixed>(x_scale * 65536.0);
    matrix.xy = 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    FT_Set_Transform(face, &matrix, nullptr);
    FT_GlyphSlot slot = face->glyph;
    if (FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) || slot->format != FT_GLYPH_FORMAT_OUTLINE ||
        FT_Outline_EmboldenXY(&slot->outline, embolden * cell.detail, embolden / 2 * cell.detail) ||
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) {
        error = "cannot render character " + std::to_string(code);
        return false;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    coverage.assign(size_t(hi_width) * hi_height, 0.0);
    // The face is monospaced: every glyph sits at its own place on the
    // common advance, centred in the cell, so the gaps between letters stay
    // even as the face's designer spaced them.
    int left = (hi_width - static_cast<int>(advance_pixels * oversample * cell.detail)) / 2 + slot->bitmap_left;
    int top = baseline_hi * cell.detail - slot->bitmap_top;
    int bottom = top + static_cast<int>(bitmap.rows);
    if (top < 0 || bottom > hi_height || left < 0 || left + static_cast<int>(bitmap.width) > hi_width) {
        error = "character " + std::to_string(code) + " does not fit its cell";
        return false;
    }
    for (unsigned row = 0; row < bitmap.rows; ++row)
        for (unsigned col = 0; col < bitmap.width; ++col)
            coverage[(top + row) * hi_width + left + col] = bitmap.buffer[row * bitmap.pitch + col] / 255.0;
    return true;
}

void reduce_into_cell(const std::vector<double>& coverage, const Cell& cell, uint8_t* cell_origin) {
    for (int y = 0; y < cell.height; ++y) {
        for (int x = 0; x < cell.width; ++x) {
            double cover = 0.0;
            for (int sy = 0; sy < oversample; ++sy)
                for (int sx = 0; sx < oversample; ++sx)
                    cover += coverage[(y * oversample + sy) * cell.hi_width + x * oversample + sx];
            cover /= oversample * oversample;
            uint8_t value = 0;
            if (cover >= least_coverage) {
                double ink = rim_ink + (full_ink - rim_ink) * (cover - least_coverage) / (1.0 - least_coverage);
                value = static_cast<uint8_t>(std::clamp(std::lround(ink), 1l, 126l));
            }
            cell_origin[y * cell.sheet_width + x] = value;
        }
    }
}

}  // namespace

bool render_font_sheet(const std::string& font_path, std::vector<uint8_t>& sheet, std::string& error, int detail) {
    const Cell cell = cell_at(detail);
    sheet.assign(size_t(sheet_width) * detail * sheet_height * detail, 0);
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
    bool ok = FT_Set_Pixel_Sizes(face, 0, em_pixels * oversample * detail) == 0;
    if (!ok) error = "cannot size font " + font_path;
    // Stretch the face so that its advance spans advance_pixels.
    double x_scale = 1.0;
    if (ok && (FT_Load_Char(face, 'M', FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) || face->glyph->advance.x <= 0)) {
        error = "cannot measure the advance of " + font_path;
        ok = false;
    }
    if (ok) x_scale = advance_pixels * oversample * detail * 64.0 / static_cast<double>(face->glyph->advance.x);
    std::vector<double> coverage;
    for (unsigned long code = 33; ok && code <= 126; ++code) {
        ok = render_hi(face, cell, code, x_scale, coverage, error);
        if (!ok) break;
        int g = static_cast<int>(code) - 32;
        uint8_t* origin = &sheet[size_t(g / glyphs_per_row) * cell.height * cell.sheet_width +
                                 size_t(g % glyphs_per_row) * cell.width];
        reduce_into_cell(coverage, cell, origin);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}
