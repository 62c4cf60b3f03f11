#include "scene/scene_state.h"

#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/mesh.h"
#include "scene/waves.h"

// tick_count belongs to the clock and is left alone.
void scene_reset() {
    mesh_reset();
    fish_reset();
    camera_reset();
    wave_tables_reset();
}
