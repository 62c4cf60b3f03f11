// In a file of its own: the benchmarks and the pipeline tests draw frames
// with it and need none of the platform functions the rest of the flow calls.
#include "flow/frame_loop.h"
#include "raster/present.h"
#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/render.h"
#include "scene/waves.h"

void animation_frame() {
    fish_update();
    wave_tables_update();
    view_update();
    scene_render();
    present_frame(background_window(), scene.wave_columns, scene.wave_rows);
}
