#include "flow/title.h"

#include "assets/packed_image.h"
#include "assets/pictures.h"
#include "flow/motion.h"
#include "flow/platform.h"
#include "raster/present.h"
#include "raster/raster_state.h"
#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/tick_count.h"
#include "scene/waves.h"

TitleProgress title_progress{};

void title_begin() {
    fish_update();  // its camera position holds the background still for the whole title

    recolour_font_sheet(assets.font_image.data() + image_pixel_offset);
    assets.font_sheet_recoloured = true;

    build_glyph_blend_table();
    tick_count = 0;

    title_progress = TitleProgress{title_phase_start, title_lines, false};
}

namespace {

// The title at the moment the front end gave: its line and phase from the
// moment, the background three ticks behind it.
bool smooth_title_step() {
    TitleProgress& title = title_progress;
    const Moment m = motion.moment;
    const TitleMoment at = title_at(m);
    title.line = title_line_of(at);
    if (*title.line == nullptr) return false;
    if (key_waiting()) return false;
    fill_draw_buffer(lagged_background_window(m));
    draw_title_line(raster.frame_buffers[0], assets.font_image.data() + image_pixel_offset, *title.line, at.phase);
    wave_tables_update_at(motion_ripple_clock(m));
    present_warped(scene.wave_columns, scene.wave_rows);
    display_frame_presented();
    title.presented = true;
    return true;
}

}  // namespace

bool title_step() {
    if (motion.choice == MotionChoice::smooth) return smooth_title_step();
    TitleProgress& title = title_progress;
    if (title.presented) {
        const int next_phase = title_phase(tick_count);
        if (next_phase > title.phase) ++title.line;  // the phase wrapped: next line
        title.phase = next_phase;
    }
    if (*title.line == nullptr) return false;
    if (key_waiting()) return false;
    // Read at every frame: a change of detail between frames replaces the sheet.
    draw_title_line(raster.frame_buffers[0], assets.font_image.data() + image_pixel_offset, *title.line, title.phase);
    wave_tables_update();
    present_frame(background_window(), scene.wave_columns, scene.wave_rows);
    display_frame_presented();
    title.presented = true;
    return true;
}

void title_scroller() {
    title_begin();
    while (title_step()) {
    }
}
