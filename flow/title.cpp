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

    recolour_font_sheet(font_image.data() + image_pixel_offset);
    asset_state.font_sheet_recoloured = true;

    build_glyph_blend_table();
    tick_count = 0;

    int phase = title_phase_start;
    const char* const* line = title_lines;
    if (*line == nullptr) return;
    for (;;) {
        if (key_waiting()) return;
        // Read at every frame: a change of detail between frames replaces the sheet.
        draw_title_line(raster_context.frame_buffers[0], font_image.data() + image_pixel_offset, *line, phase);
        wave_tables_update();
        present_frame(background_window(), wave_columns, wave_rows);
        display_frame_presented();

        const int next_phase = title_phase(tick_count);
        if (next_phase > phase) ++line;  // the phase wrapped: next line
        phase = next_phase;
        if (*line == nullptr) return;
    }
}
