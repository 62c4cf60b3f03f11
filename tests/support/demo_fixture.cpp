/*
 * Brings the demo's global state to where tests expect it: the embedded pictures unpacked into
 * assets, then the rasteriser, then the tables, with the scene and tick count reset around each
 * FreshScene test.
 */
#include "demo_fixture.h"

#include "assets/demo_tables.h"
#include "assets/packed_image.h"
#include "assets/pictures.h"
#include "data/embedded_data.h"
#include "raster/raster_state.h"
#include "scene/mesh.h"
#include "scene/scene_state.h"
#include "scene/tick_count.h"

void unpack_pictures() {
    const auto background = embedded_background_pak();
    const auto font = embedded_font_pak();
    // A failing ASSERT only returns from this function, so raster_init is then skipped while
    // callers such as prepare_demo_tables go on.
    ASSERT_EQ(UnpackResult::ok, unpack_image(PackedImage{background.data(), background.size()}, background_image_size,
                                             assets.background_image));
    ASSERT_EQ(UnpackResult::ok,
              unpack_image(PackedImage{font.data(), font.size()}, font_image_size, assets.font_image));
    raster_init();
}

void prepare_demo_tables() {
    unpack_pictures();
    build_demo_tables();
}

void FreshScene::SetUp() {
    scene_reset();
    tick_count.store(0);
}

void FreshScene::TearDown() {
    scene_reset();
    tick_count.store(0);
}

void start_scene() {
    scene_reset();
    tick_count.store(0);
    scene_init();
}
