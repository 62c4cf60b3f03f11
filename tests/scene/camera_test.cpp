/*
 * Checks how the camera tracks the fish and how the per-frame matrices are built from that
 * position. The camera starts 470 units in front on z. fish_update already moves it in x and y, as
 * the first call shows, and camera_follow sets those two from the fish position within clamps.
 * view_update then builds a view matrix that only translates by minus the camera. The nose and
 * ring matrices are the body and segment matrices seen through that view, and the nose normal
 * matrix is the body rotation expressed in the light's frame.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/scene_state.h"
#include "scene/tick_count.h"
#include "demo_fixture.h"

namespace {

constexpr int32_t unit = 65536;
// Quotients are taken by this step. The clamps are 160 steps (480 units) in x and 140 steps (420
// units) in y.
constexpr int32_t pixel = 196608;  // 3 units

class CameraTest : public FreshScene {};

TEST_F(CameraTest, StartsAt470UnitsInFront) {
    EXPECT_EQ(scene.camera_position.x, 0);
    EXPECT_EQ(scene.camera_position.y, 0);
    EXPECT_EQ(scene.camera_position.z, 470 * unit);
}

TEST_F(CameraTest, FirstFishUpdateClampsToTheStartCorner) {
    fish_update();
    // The fish starts at -1350 units in x and -500 in y, past both clamps, so the camera sits at
    // the corner (-480, -420).
    EXPECT_EQ(scene.camera_position.x, -480 * unit);
    EXPECT_EQ(scene.camera_position.y, -420 * unit);
    EXPECT_EQ(scene.camera_position.z, 470 * unit);
}

// One fish coordinate and the camera coordinate it should produce; the other two axes stay fixed.
struct FollowCase {
    const char* name;
    int32_t fish;
    int32_t camera;
};

// The clamps test the truncated quotient by 3 units, not the position.
const FollowCase follow_x_cases[] = {
    {"start", -1350 * unit, -480 * unit},
    {"inside", 100 * unit, 100 * unit},
    {"zero", 0, 0},
    {"quotient 160, beyond 480 units", 160 * pixel + pixel - 1, 160 * pixel + pixel - 1},
    {"quotient 161", 161 * pixel, 480 * unit},
    {"quotient -160, beyond -480 units", -160 * pixel - pixel + 1, -160 * pixel - pixel + 1},
    {"quotient -161", -161 * pixel, -480 * unit},
    {"far right", INT32_MAX, 480 * unit},
    {"far left", INT32_MIN, -480 * unit},
};

// As in x: 140 * pixel + pixel - 1 divided by pixel truncates to 140, inside the clamp, so the
// camera takes the fish value unchanged. 141 * pixel jumps to the 420-unit limit, and negative
// quotients truncate toward zero the same way.
const FollowCase follow_y_cases[] = {
    {"start", -500 * unit, -420 * unit},
    {"inside", -100 * unit, -100 * unit},
    {"quotient 140, beyond 420 units", 140 * pixel + pixel - 1, 140 * pixel + pixel - 1},
    {"quotient 141", 141 * pixel, 420 * unit},
    {"quotient -140, beyond -420 units", -140 * pixel - pixel + 1, -140 * pixel - pixel + 1},
    {"quotient -141", -141 * pixel, -420 * unit},
    {"far up", INT32_MAX, 420 * unit},
    {"far down", INT32_MIN, -420 * unit},
};

TEST_F(CameraTest, FollowsTheFishWithinQuotientClamps) {
    for (const FollowCase& c : follow_x_cases) {
        // An arbitrary fish z shows that the camera's z does not follow the fish.
        scene.fish.position = {c.fish, 0, 12345};
        camera_follow();
        EXPECT_EQ(scene.camera_position.x, c.camera) << c.name;
        EXPECT_EQ(scene.camera_position.y, 0) << c.name;
        EXPECT_EQ(scene.camera_position.z, 470 * unit) << c.name;
    }
    for (const FollowCase& c : follow_y_cases) {
        scene.fish.position = {0, c.fish, 12345};
        camera_follow();
        EXPECT_EQ(scene.camera_position.x, 0) << c.name;
        EXPECT_EQ(scene.camera_position.y, c.camera) << c.name;
        EXPECT_EQ(scene.camera_position.z, 470 * unit) << c.name;
    }
}

TEST_F(CameraTest, ViewIsAPureTranslationByMinusTheCamera) {
    for (int i = 0; i < 30; ++i) {
        // Thirty updates three ticks apart leave a fish that has moved and turned, so the checks
        // see a camera away from its start.
        tick_count = i * 3;
        fish_update();
    }
    view_update();
    // The z entry is -470 * 65536, because the camera keeps its starting z.
    const double expected[4][4] = {{1, 0, 0, -static_cast<double>(scene.camera_position.x)},
                                   {0, 1, 0, -static_cast<double>(scene.camera_position.y)},
                                   {0, 0, 1, -30801920.0},
                                   {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(scene.view_matrix.m[r][c], expected[r][c]) << r << "," << c;
    }
}

TEST_F(CameraTest, VertexMatricesAreTheFishMatricesSeenFromTheCamera) {
    for (int i = 0; i < 30; ++i) {
        tick_count = i * 3;
        fish_update();
    }
    view_update();
    const Vec3d point = {1234567.0, -7654321.0, 3145728.0};
    Vec3d world, view;
    transform_point(scene.body_matrix, point, world);
    transform_point(scene.nose_matrix, point, view);
    // A point through nose_matrix lands where body_matrix puts it, shifted by minus the camera.
    EXPECT_NEAR(view.x, world.x - scene.camera_position.x, 1e-6);
    EXPECT_NEAR(view.y, world.y - scene.camera_position.y, 1e-6);
    EXPECT_NEAR(view.z, world.z - scene.camera_position.z, 1e-6);
    for (int s = 0; s < segment_count; ++s) {
        transform_point(scene.segment_matrices[s], point, world);
        transform_point(scene.ring_matrices[s], point, view);
        EXPECT_NEAR(view.x, world.x - scene.camera_position.x, 1e-6) << s;
        EXPECT_NEAR(view.y, world.y - scene.camera_position.y, 1e-6) << s;
        EXPECT_NEAR(view.z, world.z - scene.camera_position.z, 1e-6) << s;
    }
}

TEST_F(CameraTest, NoseNormalMatrixIsTheBodyRotationSeenFromTheLight) {
    for (int i = 0; i < 30; ++i) {
        tick_count = i * 3;
        fish_update();
    }
    view_update();
    Matrix4d back;
    // The light matrix applied to the nose normal matrix gives back the body's rotation, so that
    // matrix is the body rotation in the light's frame. Only the 3x3 part is compared.
    matrix_multiply(scene.light_matrix, scene.nose_normal_matrix, back);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(back.m[r][c], scene.body_matrix.m[r][c], 1e-14) << r << "," << c;
    }
}

TEST_F(CameraTest, LightFrameAxesFollowItsAngles) {
    view_update();
    // Heading -157.5 degrees, roll half a turn: the light frame's z axis
    // points away from the viewer and to the left, its y axis down.
    Vec3d z_axis, y_axis;
    transform_direction(scene.light_matrix, {0, 0, 1}, z_axis);
    transform_direction(scene.light_matrix, {0, 1, 0}, y_axis);
    EXPECT_NEAR(z_axis.x, -0.38268343236508984, 1e-15);
    EXPECT_NEAR(z_axis.y, 0.0, 1e-15);
    EXPECT_NEAR(z_axis.z, -0.9238795325112867, 1e-15);
    EXPECT_NEAR(y_axis.y, -1.0, 1e-15);
    // The light matrix carries no translation.
    EXPECT_EQ(scene.light_matrix.m[0][3], 0.0);
    EXPECT_EQ(scene.light_matrix.m[1][3], 0.0);
    EXPECT_EQ(scene.light_matrix.m[2][3], 0.0);
}

}  // namespace
