// In a file of its own: the benchmarks and the pipeline tests draw frames
// with it and need none of the platform functions the rest of the flow calls.
#include "flow/frame_loop.h"
#include "flow/motion.h"
#include "raster/present.h"
#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/render.h"
#include "scene/waves.h"

MotionState motion{};

void animation_frame() {
    fish_update();
    wave_tables_update();
    view_update();
    scene_render();
    present_frame(background_window(), scene.wave_columns, scene.wave_rows);
}

const uint8_t* lagged_background_window(Moment m) {
    const Moment lag = {m.tick - 3, m.fraction};
    if (lag.tick < 0) return nullptr;
    // Before the animation's start the history gives the camera as it stands.
    if (!scene.motion_history.started) return background_window();
    return background_window_at(motion_camera_at(lag));
}

void animation_frame_at(Moment m) {
    motion_simulate_to(m.tick + 1);
    // The same order as the original's frame: the background lies in the
    // draw buffer before the fish is drawn over it.
    fill_draw_buffer(lagged_background_window(m));
    motion_pose_at(m);
    wave_tables_update_at(motion_ripple_clock(m));
    view_update();
    scene_render();
    present_warped(scene.wave_columns, scene.wave_rows);
}
