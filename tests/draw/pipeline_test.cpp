// One frame from the scene to the screen: scene_render on hand-made meshes,
// and a long deterministic run of the whole animation whose screens are
// hashed, so that a change of any pixel anywhere in the pipeline is seen.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "assets/demo_tables.h"
#include "assets/light_tables.h"
#include "assets/packed_image.h"
#include "assets/palette.h"
#include "assets/pictures.h"
#include "data/embedded_data.h"
#include "flow/frame_loop.h"
#include "raster/present.h"
#include "raster/raster_state.h"
#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/mesh.h"
#include "scene/render.h"
#include "scene/scene_state.h"
#include "scene/tick_count.h"
#include "scene/waves.h"
#include "../raster/raster_fixture.h"
#include "demo_fixture.h"

namespace {

Matrix4d identity()
{
    Matrix4d m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0;
    return m;
}

// A lone triangle facing the viewer at depth z (16.16): corners at screen
// (100, 50), (220, 50), (160, 150) with the light straight on.
class SceneRenderTest : public ::testing::Test {
protected:
    Matrix4d placed = identity();
    Matrix4d turned = identity();

    void SetUp() override
    {
        scene_reset();
        raster_init();
        build_light_flip_table();

        const int32_t z = -160 * unit;
        const double corners[3][2] = {{60, 50}, {-60, 50}, {0, -50}};  // (160 - sx, sy - 100)
        for (int i = 0; i < 3; ++i) {
            MeshVertex& v = scene.mesh_vertices[i];
            v.position = Vec3d{corners[i][0] * -unit, corners[i][1] * -unit, static_cast<double>(z)};
            v.normal = Vec3d{0.0, 0.0, -4161536.0};
            v.position_matrix = &placed;
            v.normal_matrix = &turned;
        }
        scene.vertex_count = 3;
        scene.scene_faces[0] = SceneFace{
            {&scene.scratch.view_vertices[0], &scene.scratch.view_vertices[1], &scene.scratch.view_vertices[2]},
            assets.light_maps,
            counting_shade().data()};
        scene.face_count = 1;
    }

    int drawn_pixels() const
    {
        int n = 0;
        for (size_t i = 0; i < raster.screen_size; ++i)
            n += raster.frame_buffers[0][i];
        return n;
    }
};

TEST_F(SceneRenderTest, SetsTheProjectionAndTheClipWindowAndDrawsTheFace)
{
    scene_render();
    EXPECT_EQ(320, raster.clip_x_max);
    EXPECT_EQ(200, raster.clip_y_max);
    EXPECT_EQ(160, raster.projection.centre_x);
    EXPECT_EQ(100, raster.projection.centre_y);
    EXPECT_EQ(160, raster.projection.focal_length);
    EXPECT_EQ(-4161536, scene.scratch.view_vertices[0].light_normal.z);
    // Rows 50..149, widths 120 down to about 0: roughly half the box.
    const int n = drawn_pixels();
    EXPECT_GT(n, 5500);
    EXPECT_LT(n, 6500);
    EXPECT_EQ(0, raster.frame_buffers[0][49 * 320 + 160]);
    EXPECT_EQ(1, raster.frame_buffers[0][51 * 320 + 160]);
}

TEST_F(SceneRenderTest, ViewCoordinatesAreTruncatedTowardZero)
{
    // Shift every vertex by a fraction through the matrix's translation.
    placed.m[0][3] = -0.7;
    placed.m[1][3] = 0.9;
    scene.mesh_vertices[2].position = Vec3d{0.0, 65535.0, -160.0 * unit};
    scene_render();
    EXPECT_EQ(0, scene.scratch.view_vertices[2].view.x);             // -0.7
    EXPECT_EQ(65535, scene.scratch.view_vertices[2].view.y);         // 65535.9
    EXPECT_EQ(-60 * unit, scene.scratch.view_vertices[0].view.x);    // -3932160.7
    EXPECT_EQ(-50 * unit + 1, scene.scratch.view_vertices[0].view.y);  // -3276799.1
}

TEST_F(SceneRenderTest, NoFacesDrawNothing)
{
    scene.face_count = 0;
    scene_render();
    EXPECT_EQ(0, drawn_pixels());
}

TEST_F(SceneRenderTest, DepthKeyIsNearestCornerPlusHalfTheMeanDepth)
{
    // Corners at depths -160, -170, -200 units (the projection moves, the key
    // does not care).
    scene.mesh_vertices[1].position.z = -170.0 * unit;
    scene.mesh_vertices[2].position.z = -200.0 * unit;
    scene_render();
    const int32_t z0 = -160 * unit, z1 = -170 * unit, z2 = -200 * unit;
    const int32_t expected = static_cast<int32_t>(z0 + (z0 + z1 + z2) * 0.16666666666666666);
    EXPECT_EQ(expected, scene.scratch.depth_entries[0].key);
    EXPECT_EQ(&scene.scene_faces[0], scene.scratch.depth_entries[0].face);
}

// 64-bit FNV-1a over every byte presented.
struct ScreenHash {
    uint64_t value = 14695981039346656037ull;
    void add(const uint8_t* bytes, size_t length)
    {
        for (size_t i = 0; i < length; ++i) {
            value ^= bytes[i];
            value *= 1099511628211ull;
        }
    }
};

// The program's start-up and animation loop, without a display: the
// pictures unpacked, the tables built, the clock advanced 64 ticks for every
// 70 frames as at the paced frame rate.
class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prepare_demo_tables();
        start_scene();
    }

    void TearDown() override
    {
        scene_reset();
        tick_count.store(0);
    }

    // One animation frame in the frame loop's order, into the visible buffer.
    static void draw_frame() { animation_frame(); }
};

TEST_F(PipelineTest, LongRunShowsTheSameScreensAsBefore)
{
    constexpr int frames = 2400;  // over half a minute of animation
    ScreenHash hash;
    int frames_with_fish = 0;
    int64_t previous_ticks = 0;
    for (int n = 0; n < frames; ++n) {
        draw_frame();
        hash.add(raster.visible_frame_buffer, raster.screen_size);

        // The fish lives in the palette's red half; the background in the cyan.
        bool fish = false;
        for (size_t i = 0; i < raster.screen_size && !fish; ++i)
            fish = (raster.visible_frame_buffer[i] & 128) != 0 && raster.visible_frame_buffer[i] != 128 &&
                   raster.visible_frame_buffer[i] != 255;
        frames_with_fish += fish ? 1 : 0;

        const int64_t ticks = int64_t{n + 1} * 64 / 70;
        tick_count.store(tick_count.load() + static_cast<int32_t>(ticks - previous_ticks));
        previous_ticks = ticks;
    }
    // The fish swims in from the left and now and then beyond the camera's
    // reach, but it is on the screen most of the time.
    EXPECT_GT(frames_with_fish, frames * 2 / 3);
    // The screens depend on the committed pictures too: a remade picture
    // changes this value.
    EXPECT_EQ(0xddcd1841faa98dd0ull, hash.value) << std::hex << "hash 0x" << hash.value;
}

TEST_F(PipelineTest, FreshStartRepeatsTheSameScreens)
{
    auto run = [] {
        ScreenHash hash;
        for (int n = 0; n < 50; ++n) {
            draw_frame();
            hash.add(raster.visible_frame_buffer, raster.screen_size);
            tick_count.store(tick_count.load() + 1);
        }
        return hash.value;
    };
    const uint64_t first = run();
    raster_init();
    start_scene();
    EXPECT_EQ(first, run());
}

}  // namespace
