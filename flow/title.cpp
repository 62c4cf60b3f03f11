#include "flow/title.h"

#include "assets/packed_image.h"
#include "assets/pictures.h"
#include "raster/present.h"
#include "raster/raster_context.h"
#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/tick_count.h"
#include "scene/waves.h"
#include "flow/platform.h"

void title_scroller() {
    fish_update();  // its camera position holds the background still for the whole title

    uint8_t* const sheet = font_image.data() + image_pixel_offset;
    recolour_font_sheet(sheet);

    build_glyph_blend_table();
    tick_count = 0;

    int phase = title_phase_start;
    const char* const* line = title_lines;
    if (*line == nullptr) return;
    for (;;) {
        if (key_waiting()) return;
        draw_title_line(raster_context.frame_buffers[0], sheet, *line, phase);
        wave_tables_update();
        present_frame(background_window(), wave_columns, wave_rows);
        display_frame_presented();

        const int next_phase = title_phase(tick_count);
        if (next_phase > phase) ++line;  // the phase wrapped: next line
        phase = next_phase;
        if (*line == nullptr) return;
    }
}
