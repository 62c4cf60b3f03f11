// Long runs of the whole per-frame simulation: the fish stays in its box,
// every matrix stays finite, the camera stays inside its clamps, and (under
// the sanitizers) no integer overflows on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>

#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/mesh.h"
#include "scene/scene_state.h"
#include "scene/tick_count.h"
#include "scene/waves.h"

namespace {

// Raw fixed-point values per scene unit; the box limits and distances below are written as
// multiples of it, and the final printout divides by it to report units.
constexpr int32_t unit = 65536;
// Three units (3 × 65536), the step in which the camera clamps are checked, so ±160 pixels is ±480
// units.
constexpr int32_t pixel = 196608;

// Scans all 16 entries and stops at the first NaN or infinity; any non-finite entry would spread
// through the later matrix products.
bool finite(const Matrix4d& m) {
    for (const auto& row : m.m) {
        for (double v : row) {
            if (!std::isfinite(v)) return false;
        }
    }
    return true;
}

// Works in double so that subtracting extreme int32 coordinates cannot overflow; for example,
// INT32_MAX minus INT32_MIN needs 33 bits.
double distance(const Vec3i& a, const Vec3i& b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    const double dz = static_cast<double>(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

struct RunCase {
    const char* name;
    int32_t first_tick;
    int frames;
};

// The second case starts 100000 ticks below INT32_MAX. Steps average about 2.5 ticks, so the tick
// wraps to INT32_MIN after roughly 40000 of the 100000 frames.
const RunCase run_cases[] = {
    {"from tick 0", 0, 100000},
    {"across the int32 wrap of tick_count", INT32_MAX - 100000, 100000},
};

TEST(LongRun, FishStaysInItsBoxAndEverythingStaysFinite) {
    for (const RunCase& c : run_cases) {
        SCOPED_TRACE(c.name);
        // Resetting and rebuilding before each case keeps the second run from inheriting the fish,
        // camera or random state of the first.
        scene_reset();
        scene_init();
        int32_t tick = c.first_tick;
        // A fixed seed makes the sequence of elapsed ticks, and so any failing frame number,
        // repeatable.
        uint32_t step_state = 12345;
        int target_changes = 0;
        double max_x = 0, max_y = 0, max_z = 0;
        for (int frame = 0; frame < c.frames; ++frame) {
            // Elapsed ticks 0..5 from a small LCG.
            step_state = step_state * 1664525u + 1013904223u;
            // Shifting by 24 keeps the LCG's top byte, whose bits vary most. wrap_add lets the
            // tick pass INT32_MAX into INT32_MIN without signed overflow.
            tick = wrap_add(tick, static_cast<int32_t>((step_state >> 24) % 6));
            tick_count = tick;

            // Target and heading are captured before the update, so this frame's change can be
            // compared against them.
            const Vec3i old_target = scene.fish.target;
            const int32_t previous_heading = scene.fish.angles.heading;
            fish_update();
            wave_tables_update();
            view_update();

            if (scene.fish.target.x != old_target.x || scene.fish.target.y != old_target.y ||
                scene.fish.target.z != old_target.z) {
                ++target_changes;
                // Whenever the target moves, the new one must be at least 2400 units from the old
                // and stamped with the current tick.
                ASSERT_GE(distance(scene.fish.target, old_target), 2400.0 * unit) << frame;
                ASSERT_EQ(scene.fish.last_target_tick, tick) << frame;
            }
            ASSERT_LE(std::abs(scene.fish.target.x), 1800 * unit) << frame;
            ASSERT_LE(std::abs(scene.fish.target.y), 500 * unit) << frame;
            ASSERT_LE(std::abs(scene.fish.target.z), 250 * unit) << frame;

            // The magnitude is taken in double because std::abs of an int32 at INT32_MIN would
            // overflow.
            max_x = std::max(max_x, std::fabs(static_cast<double>(scene.fish.position.x)));
            max_y = std::max(max_y, std::fabs(static_cast<double>(scene.fish.position.y)));
            max_z = std::max(max_z, std::fabs(static_cast<double>(scene.fish.position.z)));

            // Roll must equal five times this frame's heading change under wrapping arithmetic; a
            // heading change of 100 gives a roll of 500.
            ASSERT_EQ(scene.fish.angles.roll, wrap_mul(5, wrap_sub(scene.fish.angles.heading, previous_heading)))
                << frame;

            // The division truncates toward zero, so x = 160 × pixel + (pixel − 1) still yields
            // 160 and passes.
            ASSERT_GE(scene.camera_position.x / pixel, -160) << frame;
            ASSERT_LE(scene.camera_position.x / pixel, 160) << frame;
            ASSERT_GE(scene.camera_position.y / pixel, -140) << frame;
            ASSERT_LE(scene.camera_position.y / pixel, 140) << frame;
            ASSERT_EQ(scene.camera_position.z, 470 * unit) << frame;

            ASSERT_TRUE(finite(scene.body_matrix)) << frame;
            ASSERT_TRUE(finite(scene.nose_matrix)) << frame;
            ASSERT_TRUE(finite(scene.nose_normal_matrix)) << frame;
            ASSERT_TRUE(finite(scene.view_matrix)) << frame;
            for (int s = 0; s < segment_count; ++s) {
                ASSERT_TRUE(finite(scene.segment_matrices[s])) << frame << " " << s;
                ASSERT_TRUE(finite(scene.segment_normal_matrices[s])) << frame << " " << s;
                ASSERT_TRUE(finite(scene.ring_matrices[s])) << frame << " " << s;
            }
            // The 520 table entries are scanned only on every 97th frame rather than all 100000.
            // Column entries must lie in 0..319, and row entries in 0..63680, which is 199 × 320.
            if (frame % 97 == 0) {
                for (int i = 0; i < 320; ++i) ASSERT_TRUE(scene.wave_columns[i] >= 0 && scene.wave_columns[i] <= 319);
                for (int j = 0; j < 200; ++j) ASSERT_TRUE(scene.wave_rows[j] >= 0 && scene.wave_rows[j] <= 63680);
            }
        }
        // The fish chases targets across the box (x 1800, y 500, z 250 units)
        // and overshoots by its turning circle; runs reach about 1550, 920
        // and 920 units.
        EXPECT_GT(target_changes, 100);
        EXPECT_LT(max_x, 2500.0 * unit);
        EXPECT_LT(max_y, 1500.0 * unit);
        EXPECT_LT(max_z, 1500.0 * unit);
        // Prints the reached extents so they can be compared with the figures in the comment
        // above.
        std::printf("%s: %d target changes, max |x| %.1f |y| %.1f |z| %.1f units\n", c.name,
                    target_changes, max_x / unit, max_y / unit, max_z / unit);
    }
    // Clears the scene and tick_count so that later tests start from zero.
    scene_reset();
    tick_count = 0;
}

}  // namespace
