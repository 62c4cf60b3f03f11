// Smooth motion's simulation: one step per tick whatever the frame rate,
// and poses between two ticks.
#include "scene/motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "demo_fixture.h"
#include "scene/fish.h"
#include "scene/scene_state.h"
#include "scene/tick_count.h"

namespace {

constexpr int32_t last_tick = 300;

void expect_same_state(const TickState& expected, const TickState& actual, int32_t tick) {
    EXPECT_EQ(0, std::memcmp(&expected.fish, &actual.fish, sizeof expected.fish)) << "tick " << tick;
    EXPECT_EQ(0, std::memcmp(&expected.body_matrix, &actual.body_matrix, sizeof expected.body_matrix))
        << "tick " << tick;
    EXPECT_EQ(expected.random_state, actual.random_state) << "tick " << tick;
    EXPECT_EQ(expected.camera_position.x, actual.camera_position.x) << "tick " << tick;
    EXPECT_EQ(expected.camera_position.y, actual.camera_position.y) << "tick " << tick;
}

TickState scene_state_now() { return {scene.fish, scene.body_matrix, scene.random_state, scene.camera_position}; }

// The scene as the title leaves it: set up, one step at tick 0.
void start_as_after_title() {
    start_scene();
    tick_count = 0;
    fish_update();
}

// The original's steps on a display of exactly one frame per tick.
std::vector<TickState> one_frame_per_tick() {
    start_as_after_title();
    std::vector<TickState> states;
    for (int32_t tick = 0; tick <= last_tick; ++tick) {
        tick_count = tick;
        fish_update();
        states.push_back(scene_state_now());
    }
    return states;
}

using SmoothSimulation = FreshScene;

TEST_F(SmoothSimulation, EveryTicksStateIsTheSameAtEveryFrameRate) {
    const std::vector<TickState> expected = one_frame_per_tick();
    for (const int frame_rate : {60, 64, 144, 7}) {
        SCOPED_TRACE(frame_rate);
        start_as_after_title();
        motion_begin(0);
        for (int64_t n = 0;; ++n) {
            const int64_t ticks = n * ticks_per_second;
            const Moment m = {static_cast<int32_t>(ticks / frame_rate),
                              static_cast<double>(ticks % frame_rate) / frame_rate};
            if (m.tick + 1 > last_tick) break;
            motion_simulate_to(m.tick + 1);
            motion_pose_at(m);  // drawing a frame leaves the simulation alone
            const TickState& a = expected[m.tick];
            const TickState& b = expected[m.tick + 1];
            expect_same_state(b, scene.motion_history.ticks[(m.tick + 1) % motion_history_length], m.tick + 1);
            if (m.fraction == 0) {
                // On a whole tick the pose is that tick's own.
                EXPECT_EQ(0, std::memcmp(&a.fish.position, &scene.fish.position, sizeof a.fish.position));
                EXPECT_EQ(0, std::memcmp(&a.body_matrix, &scene.body_matrix, sizeof a.body_matrix));
                EXPECT_EQ(a.camera_position.x, scene.camera_position.x);
            } else {
                // Between them: every coordinate between the two ticks'.
                const int32_t pa[] = {a.fish.position.x, a.fish.position.y, a.fish.position.z, a.camera_position.x,
                                      a.camera_position.y};
                const int32_t pb[] = {b.fish.position.x, b.fish.position.y, b.fish.position.z, b.camera_position.x,
                                      b.camera_position.y};
                const int32_t p[] = {scene.fish.position.x, scene.fish.position.y, scene.fish.position.z,
                                     scene.camera_position.x, scene.camera_position.y};
                for (int i = 0; i < 5; ++i) {
                    EXPECT_GE(p[i], std::min(pa[i], pb[i])) << "tick " << m.tick << " coordinate " << i;
                    EXPECT_LE(p[i], std::max(pa[i], pb[i])) << "tick " << m.tick << " coordinate " << i;
                }
            }
        }
    }
}

// Back to the original's stepping after a frame drawn between ticks 100 and
// 101: the scene takes the simulated state at the tick the original goes on
// from (the drawn tick, the newest simulated one, or a later one stepped to
// first), not the drawn pose, and the original's next steps continue the
// same path as one frame per tick.
TEST_F(SmoothSimulation, EndingGivesTheSimulatedStateBackToTheOriginalStepping) {
    const std::vector<TickState> expected = one_frame_per_tick();
    for (const int32_t end_tick : {100, 101, 104}) {
        SCOPED_TRACE(end_tick);
        start_as_after_title();
        motion_begin(0);
        motion_simulate_to(101);
        motion_pose_at({100, 0.5});
        motion_end(end_tick);
        EXPECT_FALSE(scene.motion_history.started);
        expect_same_state(expected[end_tick], scene_state_now(), end_tick);
        for (int32_t tick = end_tick + 1; tick <= end_tick + 3; ++tick) {
            tick_count = tick;
            fish_update();
            expect_same_state(expected[tick], scene_state_now(), tick);
        }
    }
}

// Without a simulation under way the scene is left as it stands.
TEST_F(SmoothSimulation, EndingWithoutABeginningChangesNothing) {
    start_as_after_title();
    const TickState before = scene_state_now();
    motion_end(50);
    expect_same_state(before, scene_state_now(), 50);
}

// Half way between two ticks a heading goes the short way round, also
// across the wrap from +half a turn to -half a turn.
TEST_F(SmoothSimulation, AnglesTurnTheShortWayRound) {
    start_as_after_title();
    motion_begin(0);
    motion_simulate_to(1);
    const struct {
        int32_t from, to, half_way;
    } cases[] = {{0, 1000, 500}, {2147483000, -2147483000, INT32_MIN}, {-100, 100, 0}, {100, -100, 0}};
    for (const auto& c : cases) {
        scene.motion_history.ticks[0].fish.angles.heading = c.from;
        scene.motion_history.ticks[1].fish.angles.heading = c.to;
        motion_pose_at({0, 0.5});
        EXPECT_EQ(c.half_way, scene.fish.angles.heading) << c.from << " to " << c.to;
    }
}

TEST(RippleClock, IsTwoThirdsOfTheMomentAndWholeOnMultiplesOfThree) {
    EXPECT_EQ(0.0, motion_ripple_clock({0, 0.0}));
    EXPECT_EQ(2.0, motion_ripple_clock({3, 0.0}));
    EXPECT_EQ(3162.0, motion_ripple_clock({4743, 0.0}));
    EXPECT_EQ(1.0, motion_ripple_clock({1, 0.5}));
}

}  // namespace
