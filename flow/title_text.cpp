// The title's lines and how one is drawn, apart from the title's loop: the
// picture maker's preview draws with these and has no platform to call.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assets/pictures.h"
#include "flow/title.h"
#include "raster/raster_state.h"

const char* const title_lines[title_line_count + 1] = {
    " ORVA, KESTO & LIRU ", "     present you    ",
    "   the first demo   ", " they made together ",
    "      on PC ...     ", " What's more boring ",
    "       than a       ", "      TALU VERN     ",
    "          ?         ", nullptr,
};

int title_level(int phase) { return title_level_at(phase); }

int title_row(int phase, int detail) { return title_row_at(phase, detail); }

// At a whole phase both are the whole-number formulas: every value is exact
// and P K / 6 lies at least 1/6 from the next whole number unless it is one.
int title_level_at(double phase) {
    const double level = std::floor(528.0 - std::fabs(phase - 528.0));
    return static_cast<int>(std::clamp(level, 1.0, 384.0));
}

int title_row_at(double phase, int detail) { return static_cast<int>(std::floor(phase * detail / 6.0)); }

const char* const* title_line_of(const TitleMoment& at) {
    return title_lines + (at.line < title_line_count ? at.line : title_line_count);
}

TitleMoment title_at(Moment m) {
    const int64_t twice = 2 * int64_t{m.tick};
    int64_t line = twice / title_phase_start;
    double into = static_cast<double>(twice % title_phase_start) + 2.0 * m.fraction;
    if (into >= title_phase_start) {
        into -= title_phase_start;
        ++line;
    }
    return {line, title_phase_start - into};
}

int title_phase(int32_t ticks) {
    return title_phase_start - static_cast<int>((2 * static_cast<int64_t>(ticks)) % title_phase_start);
}

void recolour_font_sheet(uint8_t* sheet) {
    const size_t k = static_cast<size_t>(raster.detail);
    const size_t pixels = size_t{font_width} * font_height * k * k;
    for (size_t i = 0; i < pixels; ++i)
        if (sheet[i] != 0) sheet[i] = static_cast<uint8_t>(127 - sheet[i]);
}

void draw_title_line(uint8_t* frame, const uint8_t* sheet, const char* line, double phase) {
    const int k = raster.detail;
    const uint8_t* blend_row = assets.glyph_blend_table + title_level_at(phase) * 256;
    // The line rises a finer pixel at a time: row phase / 6 in original pixels.
    const auto row = static_cast<size_t>(title_row_at(phase, k));
    uint8_t* row_start = frame + row * static_cast<size_t>(raster.screen_width);
    for (int i = 0; i < title_line_length; ++i)
        blit_glyph(sheet + glyph_offset(static_cast<unsigned char>(line[i]), k), row_start + glyph_width * k * i,
                   blend_row);
}
