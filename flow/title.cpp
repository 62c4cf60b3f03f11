#include "flow/title.h"

#include <algorithm>
#include <cstdlib>

#include "assets/packed_image.h"
#include "assets/pictures.h"
#include "raster/present.h"
#include "raster/raster_context.h"
#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/tick_count.h"
#include "scene/waves.h"
#include "flow/platform.h"

const char* const title_lines[title_line_count + 1] = {
    " ORVA, KESTO & LIRU ",
    "     present you    ",
    "   the first demo   ",
    " they made together ",
    "      on PC ...     ",
    " What's more boring ",
    "       than a       ",
    "      TALU VERN     ",
    "          ?         ",
    nullptr,
};

int title_level(int phase) { return std::min(528 - std::abs(phase - 528), 384); }

int title_row(int phase) { return phase / 6; }

int title_phase(int32_t ticks) {
    return title_phase_start - static_cast<int>((2 * static_cast<int64_t>(ticks)) % title_phase_start);
}

void title_scroller() {
    fish_update();  // its camera position holds the background still for the whole title

    // The sheet's glyphs become indices into the blend table's upper rows.
    uint8_t* const sheet = font_image.data() + image_pixel_offset;
    for (int i = 0; i < font_width * font_height; ++i)
        if (sheet[i] != 0) sheet[i] = static_cast<uint8_t>(127 - sheet[i]);

    build_glyph_blend_table();
    tick_count = 0;

    int phase = title_phase_start;
    const char* const* line = title_lines;
    if (*line == nullptr) return;
    for (;;) {
        if (key_waiting()) return;
        const uint8_t* blend_row = glyph_blend_table + title_level(phase) * 256;
        uint8_t* row_start = raster_context.frame_buffers[0] + title_row(phase) * screen_width;
        for (int i = 0; i < title_line_length; ++i)
            blit_glyph(sheet + glyph_offset(static_cast<unsigned char>((*line)[i])), row_start + glyph_width * i,
                       blend_row);
        wave_tables_update();
        present_frame(background_window(), wave_columns, wave_rows);
        display_frame_presented();

        const int next_phase = title_phase(tick_count);
        if (next_phase > phase) ++line;  // the phase wrapped: next line
        phase = next_phase;
        if (*line == nullptr) return;
    }
}
