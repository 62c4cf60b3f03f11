#include "tools/pictures/title_preview.h"

#include <cstring>

#include "assets/glyph_blend_table.h"
#include "flow/title.h"
#include "raster/present.h"
#include "raster/raster_state.h"
#include "scene/scene_state.h"
#include "scene/tick_count.h"
#include "scene/waves.h"

namespace {

// Where the title's camera stands: the fish's start, clamped, at x = -480 and
// y = -420 units.  Its window of the background starts at row 280, column 0.
constexpr Vec3i title_camera = {-31457280, -27525120, 30801920};
constexpr int window_row = 280;
constexpr int window_column = 0;
constexpr int background_row_bytes = 640;

struct PreviewMoment {
    int line;   // 0-based index into title_lines
    int phase;  // 1055 (entering at the bottom) down to 1
};

// Every line once, at a moment of its fade: level 160, 240 and 320 on the
// way in (letters show from about level 115), full strength, then 320, 240
// and 160 on the way out.
const PreviewMoment moments[preview_columns * preview_rows] = {
    {0, 896}, {1, 816}, {2, 736}, {3, 600}, {4, 528}, {5, 450}, {6, 320}, {7, 240}, {8, 160},
};

}  // namespace

std::vector<uint8_t> make_title_preview(const std::vector<uint8_t>& background, const std::vector<uint8_t>& sheet,
                                        const uint8_t* palette) {
    std::vector<uint8_t> recoloured(sheet);
    recolour_font_sheet(recoloured.data());
    build_glyph_blend_table();
    raster_init();
    scene_reset();
    scene.camera_position = title_camera;
    const uint8_t* window = background.data() + window_row * background_row_bytes + window_column;

    const int out_width = preview_frame_width * preview_columns;
    const int out_height = preview_frame_height * preview_rows;
    std::vector<uint8_t> rgb(static_cast<size_t>(out_width) * out_height * 3);

    for (int m = 0; m < preview_columns * preview_rows; ++m) {
        const PreviewMoment& moment = moments[m];
        // The frame the title draws on holds the background window.
        uint8_t* frame = raster.frame_buffers[0];
        for (int y = 0; y < raster.screen_height; ++y)
            std::memcpy(frame + y * raster.screen_width, window + y * background_row_bytes, raster.screen_width);
        draw_title_line(frame, recoloured.data(), title_lines[moment.line], moment.phase);

        // The ripple at the tick this phase is reached, then the present.
        tick_count = (title_phase_start * moment.line + title_phase_start - moment.phase) / 2;
        wave_tables_update();
        present_frame(window, scene.wave_columns, scene.wave_rows);

        // Stretched to 4:3 with whole source pixels.
        const int ox = (m % preview_columns) * preview_frame_width;
        const int oy = (m / preview_columns) * preview_frame_height;
        for (int y = 0; y < preview_frame_height; ++y) {
            const int sy = y * raster.screen_height / preview_frame_height;
            for (int x = 0; x < preview_frame_width; ++x) {
                const int sx = x * raster.screen_width / preview_frame_width;
                const uint8_t index = raster.visible_frame_buffer[sy * raster.screen_width + sx];
                uint8_t* out = &rgb[(static_cast<size_t>(oy + y) * out_width + ox + x) * 3];
                std::memcpy(out, &palette[index * 3], 3);
            }
        }
    }
    tick_count = 0;
    return rgb;
}
