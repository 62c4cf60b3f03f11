/*
 * Tests the fish's motion and body chain, driven one fish_update call at a time with tick_count
 * set as the frame loop would set it. Each call takes the ticks since the previous call and moves
 * the fish along the previous frame's forward axis. It picks a new random target when the fish is
 * close or the target is old, and turns yaw and pitch toward the target at a rate that grows with
 * the angle error. It also adds a sway to the heading and a roll from the heading change, and
 * rebuilds the body and segment matrices from a history of headings. Angles are int32 with 2^32 to
 * a full turn, and scene_reset restarts both the generator and the fish.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/math3d.h"
#include "scene/mesh.h"
#include "scene/scene_state.h"
#include "scene/tick_count.h"
#include "demo_fixture.h"

namespace {

constexpr int32_t unit = 65536;
constexpr double pi = 3.141592653589793;
// The largest turn one update makes: 2^25, where a full turn is 2^32.
constexpr int32_t full_turn_rate = 33554432;

class FishTest : public FreshScene {
protected:

    // One call at `tick`, as the frame loop would make it.
    static void update_at(int32_t tick) {
        // fish_update reads the global tick, so the tick must be set before the call.
        tick_count = tick;
        fish_update();
    }

    static double distance(const Vec3i& a, const Vec3i& b) {
        const double dx = static_cast<double>(a.x) - b.x;
        const double dy = static_cast<double>(a.y) - b.y;
        const double dz = static_cast<double>(a.z) - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
};

TEST_F(FishTest, GeneratorIsTheClassicLcgFromSeedOne) {
    // The first five outputs after seeding with one; each test starts the sequence anew.
    const int32_t expected[] = {16838, 5758, 10113, 17515, 31051};
    for (int32_t e : expected) EXPECT_EQ(fish_random(), e);
}

TEST_F(FishTest, ResetRestartsTheGeneratorAndTheFish) {
    fish_random();
    update_at(5000);
    scene_reset();
    EXPECT_EQ(fish_random(), 16838);
    // In 16.16 these are -1350, -500 and 0 units, and the target below is at 900, -250 and -250
    // units.
    EXPECT_EQ(scene.fish.position.x, -88473600);
    EXPECT_EQ(scene.fish.position.y, -32768000);
    EXPECT_EQ(scene.fish.position.z, 0);
    EXPECT_EQ(scene.fish.target.x, 58982400);
    EXPECT_EQ(scene.fish.target.y, -16384000);
    EXPECT_EQ(scene.fish.target.z, -16384000);
    // Marks that no update has run yet, so the next call takes the tick without moving the fish.
    EXPECT_EQ(scene.fish.frame_ticks, -1);
    EXPECT_EQ(scene.fish.last_tick, 0);
    EXPECT_EQ(scene.fish.last_target_tick, 0);
    EXPECT_EQ(scene.fish.yaw, 0);
    EXPECT_EQ(scene.fish.heading_history[0], 0);
    // The body matrix stays cleared until an update builds it.
    EXPECT_EQ(scene.body_matrix.m[0][0], 0.0);
}

TEST_F(FishTest, FirstCallMovesNothingAndTakesTheTick) {
    update_at(77);
    EXPECT_EQ(scene.fish.position.x, -88473600);
    EXPECT_EQ(scene.fish.position.y, -32768000);
    EXPECT_EQ(scene.fish.position.z, 0);
    // The first call measures no elapsed ticks: frame_ticks becomes 0 and only last_tick takes the
    // new value.
    EXPECT_EQ(scene.fish.frame_ticks, 0);
    EXPECT_EQ(scene.fish.last_tick, 77);
}

struct StepCase {
    int32_t elapsed;
    int32_t frame_ticks;
    double distance_units;  // signed: negative is backwards
};

// Elapsed ticks pass through as frame_ticks up to 100, negative ones included, and anything above
// 100 counts as 0. At 2.5 units a tick, 4 ticks give 10 units, which is 655360 in 16.16.
const StepCase step_cases[] = {
    {0, 0, 0.0},     {1, 1, 2.5},     {4, 4, 10.0},      {100, 100, 250.0},
    {101, 0, 0.0},   {5000, 0, 0.0},  {-4, -4, -10.0},   {-300, -300, -750.0},
};

// The step follows the previous frame's forward axis (local -z).
TEST_F(FishTest, StepIsTwoAndAHalfUnitsPerTickAlongTheForwardAxis) {
    for (const StepCase& c : step_cases) {
        scene_reset();
        update_at(1000);
        update_at(1001);  // a heading of its own, so the axis is not a plain -z
        // Kept to check that the step follows the axis from before this call's turn.
        const Matrix4d previous = scene.body_matrix;
        const Vec3i before = scene.fish.position;
        update_at(1001 + c.elapsed);
        EXPECT_EQ(scene.fish.frame_ticks, c.frame_ticks) << c.elapsed;
        const double expected = c.distance_units * unit;
        // Forward is the negated third column of the previous body matrix.
        EXPECT_NEAR(scene.fish.position.x - before.x, -previous.m[0][2] * expected, 1.0) << c.elapsed;
        EXPECT_NEAR(scene.fish.position.y - before.y, -previous.m[1][2] * expected, 1.0) << c.elapsed;
        EXPECT_NEAR(scene.fish.position.z - before.z, -previous.m[2][2] * expected, 1.0) << c.elapsed;
        // The step length alone, with a looser bound for the rounding of three coordinates.
        EXPECT_NEAR(distance(scene.fish.position, before), std::fabs(expected), 2.0) << c.elapsed;
    }
}

TEST_F(FishTest, HugeNegativeTickDifferenceStaysDefined) {
    update_at(INT32_MAX);
    update_at(INT32_MAX);
    // The elapsed count here is -INT32_MAX, which is not above 100, so it is used as a step; the
    // matrices built from it must stay finite.
    update_at(0);  // INT32_MAX ticks back
    // Wrapped products make the tick jump by large amounts in both directions.
    for (int i = 0; i < 50; ++i) update_at(wrap_mul(i + 1, 1000000007));
    EXPECT_TRUE(std::isfinite(scene.body_matrix.m[0][3]));
    EXPECT_TRUE(std::isfinite(scene.segment_matrices[6].m[2][3]));
}

struct TargetCase {
    const char* name;
    int32_t target_offset_x;  // from the fish, 16.16
    int32_t tick;             // of the first call; the last choice was at tick 0
    bool expect_new;
};

// A new target comes when the fish is nearer than 600 units (exactly 600 does not count), or when
// more than 1280 ticks have passed since last_target_tick.
const TargetCase target_cases[] = {
    {"just inside 600 units", 600 * unit - 1, 0, true},
    {"exactly 600 units", 600 * unit, 0, false},
    {"far, 1280 ticks since the last choice", 2000 * unit, 1280, false},
    {"far, 1281 ticks since the last choice", 2000 * unit, 1281, true},
};

TEST_F(FishTest, NewTargetWhenCloseOrAfter1280Ticks) {
    for (const TargetCase& c : target_cases) {
        scene_reset();
        // With the fish at the origin and the target only along x, the x offset is the distance.
        scene.fish.position = {0, 0, 0};
        scene.fish.target = {c.target_offset_x, 0, 0};
        const Vec3i old = scene.fish.target;
        update_at(c.tick);
        const bool changed =
            scene.fish.target.x != old.x || scene.fish.target.y != old.y || scene.fish.target.z != old.z;
        EXPECT_EQ(changed, c.expect_new) << c.name;
        EXPECT_EQ(scene.fish.last_target_tick, c.expect_new ? c.tick : 0) << c.name;
    }
}

TEST_F(FishTest, NewTargetsStayInTheBoxAndFarFromThePreviousOne) {
    scene.fish.position = {0, 0, 0};
    for (int i = 0; i < 2000; ++i) {
        const Vec3i old = scene.fish.target;
        scene.fish.position = old;  // standing on the target forces a new choice
        update_at(i);
        // Each new target lies at least 2400 units from the old one and inside a box of ±1800,
        // ±500 and ±250 units.
        ASSERT_GE(distance(scene.fish.target, old), 2400.0 * unit) << i;
        EXPECT_LE(std::abs(scene.fish.target.x), 1800 * unit) << i;
        EXPECT_LE(std::abs(scene.fish.target.y), 500 * unit) << i;
        EXPECT_LE(std::abs(scene.fish.target.z), 250 * unit) << i;
        EXPECT_EQ(scene.fish.last_target_tick, i);
    }
}

struct TurnCase {
    const char* name;
    double wanted;
    int32_t current;
    int32_t heading_turn;
    int32_t pitch_turn;
};

// Differences are measured from current and wrapped to int32, so 2^31 and beyond become negative
// and turn the negative way at full rate. Heading and pitch give different rates for the same
// difference, and a difference under 1 truncates to no turn.
const TurnCase turn_cases[] = {
    {"straight ahead", 0.0, 0, 0, 0},
    {"off by 1", 1.0, 0, 0, 0},
    {"off by -1", -1.0, 0, 0, 0},
    {"under 1 truncates to 0", 0.75, 0, 0, 0},
    {"1/16 turn left", 268435456.0, 0, 687194, 393221},
    {"1/16 turn right", -268435456.0, 0, -687194, -393221},
    {"1/8 turn", 536870912.0, 0, 21990232, 3145768},
    {"largest positive difference", 2147483647.0, 0, full_turn_rate, full_turn_rate},
    {"beyond the int32 range turns negative", 2147483648.0, 0, -full_turn_rate, -full_turn_rate},
    {"half turn from a negative quarter", 2147483648.0, -1073741824, -full_turn_rate, -full_turn_rate},
    {"difference below int32 range", -2147483648.0, 1073741824, -full_turn_rate, -full_turn_rate},
    {"measured from the current angle", 1000.0 + 268435456.0, 1000, 687194, 393221},
};

TEST_F(FishTest, TurnRules) {
    for (const TurnCase& c : turn_cases) {
        EXPECT_EQ(heading_turn(c.wanted, c.current), c.heading_turn) << c.name;
        EXPECT_EQ(pitch_turn(c.wanted, c.current), c.pitch_turn) << c.name;
    }
}

TEST_F(FishTest, TargetStraightBehindBeyondRangeTurnsNegativeAtFullRate) {
    // Facing -x (yaw -1/4 turn), target straight behind along +z: atan2 gives
    // +pi, so the difference is 3/4 turn, beyond the int32 range.
    scene.fish.position = {0, 0, 0};
    scene.fish.target = {0, 0, 1000 * unit};
    scene.fish.yaw = -1073741824;
    update_at(0);
    // The wrapped difference is negative, so the full rate is subtracted from the yaw.
    EXPECT_EQ(scene.fish.yaw, -1073741824 - full_turn_rate);
}

TEST_F(FishTest, TargetStraightAheadKeepsCourseAndLevel) {
    scene.fish.position = {0, 0, 0};
    scene.fish.target = {0, 0, -1000 * unit};
    update_at(0);
    EXPECT_EQ(scene.fish.yaw, 0);
    EXPECT_EQ(scene.fish.angles.pitch, 0);
    EXPECT_EQ(scene.fish.angles.heading, 0);  // no sway at tick 0
}

TEST_F(FishTest, PitchTurnsTowardsATargetAbove) {
    scene.fish.position = {0, 0, 0};
    scene.fish.target = {0, 1000 * unit, -1000 * unit};  // 45 degrees up
    update_at(0);
    EXPECT_EQ(scene.fish.angles.pitch, 3145768);  // 1/8 turn off: (2^29 x 3.7253e-9)^3 x 393216
}

TEST_F(FishTest, HeadingSwaysAroundTheYawAndWrapsModulo2To32) {
    // Target straight behind along +z, yaw almost half a turn: the steering
    // turn is 0, and the sway (near its maximum of 1/8 turn at tick 47)
    // pushes the heading past 2^31.
    scene.fish.position = {0, 0, 0};
    scene.fish.target = {0, 0, 1000 * unit};
    // Only 648 short of 2^31, so any sway larger than that wraps the heading negative.
    scene.fish.yaw = 2147483000;
    update_at(47);
    EXPECT_EQ(scene.fish.yaw, 2147483000);
    EXPECT_LT(scene.fish.angles.heading, 0);
    // The wrapped difference recovers the sway even though the heading itself wrapped.
    const int32_t sway = wrap_sub(scene.fish.angles.heading, scene.fish.yaw);
    const double expected_sway = std::sin(47 / 30.0) * 536870912.0;
    EXPECT_NEAR(sway, expected_sway, 2.0);
}

TEST_F(FishTest, RollIsFiveTimesTheHeadingChange) {
    std::vector<int32_t> headings;
    int32_t tick = 0;
    for (int i = 0; i < 200; ++i) {
        update_at(tick);
        // Steps of 1, 2 and 3 ticks in turn, so the roll is checked over uneven heading changes.
        tick += 1 + i % 3;
        if (!headings.empty()) {
            // Both the difference and the product by 5 wrap modulo 2^32.
            EXPECT_EQ(scene.fish.angles.roll, wrap_mul(5, wrap_sub(scene.fish.angles.heading, headings.back()))) << i;
        }
        headings.push_back(scene.fish.angles.heading);
    }
    // A change that crosses the int32 range still gives the wrapped roll.
    scene.fish.heading_history[0] = INT32_MIN + 10;
    scene.fish.position = {0, 0, 0};
    scene.fish.target = {0, 0, 1000 * unit};
    scene.fish.yaw = 2147483000;
    update_at(tick);
    EXPECT_EQ(scene.fish.angles.roll, wrap_mul(5, wrap_sub(scene.fish.angles.heading, INT32_MIN + 10)));
}

TEST_F(FishTest, HistoryKeepsTheLast28Headings) {
    std::vector<int32_t> headings;
    for (int i = 0; i < 40; ++i) {
        update_at(i * 3);
        headings.push_back(scene.fish.angles.heading);
    }
    for (int k = 0; k < heading_history_length; ++k) {
        // Index 0 holds the heading of the latest call, and index k the heading from k calls back.
        EXPECT_EQ(scene.fish.heading_history[k], headings[headings.size() - 1 - k]) << k;
    }
}

// The chain: segment s uses the heading of 3 + 4s frames ago and the current
// pitch; each ring hangs behind the previous chain point by its spacing.
TEST_F(FishTest, BodyChainFollowsThePathOfTheHead) {
    std::vector<int32_t> headings;
    for (int i = 0; i < 40; ++i) {
        update_at(i * 2);
        headings.push_back(scene.fish.angles.heading);
    }
    // Angles convert to radians by pi / 2^31, since a full turn is 2^32.
    const double pitch = scene.fish.angles.pitch * pi / 2147483648.0;
    Vec3d chain_point = {static_cast<double>(scene.fish.position.x), static_cast<double>(scene.fish.position.y),
                         static_cast<double>(scene.fish.position.z)};
    double previous_z = 0.0;
    for (int s = 0; s < segment_count; ++s) {
        const Matrix4d& m = scene.segment_matrices[s];
        const double heading = headings[headings.size() - 1 - (3 + 4 * s)] * pi / 2147483648.0;
        // Third column: the segment's backward axis.
        EXPECT_NEAR(m.m[0][2], std::sin(heading) * std::cos(pitch), 1e-12) << s;
        EXPECT_NEAR(m.m[1][2], -std::sin(pitch), 1e-12) << s;
        EXPECT_NEAR(m.m[2][2], std::cos(heading) * std::cos(pitch), 1e-12) << s;

        Vec3d start, ring_centre;
        // Each segment matrix maps the previous ring's z on its own axis onto the previous chain
        // point, so the body bends at every ring.
        transform_point(m, {0.0, 0.0, previous_z}, start);
        EXPECT_NEAR(start.x, chain_point.x, 1.0) << s;
        EXPECT_NEAR(start.y, chain_point.y, 1.0) << s;
        EXPECT_NEAR(start.z, chain_point.z, 1.0) << s;
        transform_point(m, {0.0, 0.0, ring_z[s]}, ring_centre);
        const double dx = ring_centre.x - start.x, dy = ring_centre.y - start.y, dz = ring_centre.z - start.z;
        // The chain point moves on by exactly the spacing between rings.
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), ring_z[s] - previous_z, 1e-6) << s;
        chain_point = ring_centre;
        previous_z = ring_z[s];
    }
}

TEST_F(FishTest, SegmentNormalMatricesAreSegmentRotationsSeenFromTheLight) {
    for (int i = 0; i < 40; ++i) update_at(i * 2);
    Matrix4d light;
    // Rebuilt from light_angles at the origin; only the rotation enters the 3x3 comparison.
    matrix_from_angles(light_angles, {0, 0, 0}, light);
    for (int s = 0; s < segment_count; ++s) {
        Matrix4d back;
        matrix_multiply(light, scene.segment_normal_matrices[s], back);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(back.m[r][c], scene.segment_matrices[s].m[r][c], 1e-14) << s;
        }
    }
}

TEST_F(FishTest, BodyMatrixPlacesTheNoseWithTheCurrentAngles) {
    for (int i = 0; i < 10; ++i) update_at(i * 4);
    Matrix4d expected;
    // Compared exactly, since the body matrix is built from the same angles and position with no
    // further step.
    matrix_from_angles(scene.fish.angles, scene.fish.position, expected);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(scene.body_matrix.m[r][c], expected.m[r][c]);
    }
}

}  // namespace
