// A change of the detail factor in the middle of a run: the simulation goes
// on as if nothing happened, and four presents later the frames are those of
// a run started at the new detail.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "assets/detail_pictures.h"
#include "assets/palette.h"
#include "data/detail_data.h"
#include "fake_platform.h"
#include "flow/detail_change.h"
#include "flow/run_sequence.h"
#include "raster/present.h"
#include "raster/raster_state.h"
#include "scene/scene_state.h"
#include "scene/tick_count.h"

namespace {

constexpr int ticks_per_frame = 100;  // the title takes 48 frames
constexpr int frames_in_run = 80;     // a key ends the run after this many

// What the simulation holds after a frame: it must not depend on the detail.
std::vector<int32_t> scene_snapshot() {
    std::vector<int32_t> s;
    auto add = [&](const Vec3i& v) { s.insert(s.end(), {v.x, v.y, v.z}); };
    add(scene.fish.position);
    add(scene.fish.target);
    s.insert(s.end(), {scene.fish.angles.pitch, scene.fish.angles.heading, scene.fish.angles.roll, scene.fish.yaw,
                       scene.fish.last_target_tick, scene.fish.last_tick, scene.fish.frame_ticks,
                       static_cast<int32_t>(scene.random_state), tick_count.load()});
    add(scene.camera_position);
    for (int i = 0; i < scene.vertex_count; ++i) add(scene.scratch.view_vertices[i].view);
    return s;
}

struct Frame {
    int detail;
    std::vector<int32_t> scene;
    std::vector<uint8_t> picture;  // the visible frame buffer
};

// What the hook does after the presented frame `at`: ask for `detail`,
// with the art source taken away first when `without_art`.
struct Change {
    int at = -1;
    int detail = 0;
    bool without_art = false;
    bool answer = false;
};

Change change;
std::vector<Frame> frames;

void record_frame() {
    if (fake.frames_presented == change.at) {
        if (change.without_art) set_detail_art_source({});
        change.answer = change_demo_detail(change.detail);
        set_detail_art_source({embedded_detail_background_pak, embedded_detail_font_pak});
    }
    frames.push_back(
        Frame{raster.detail, scene_snapshot(),
              std::vector<uint8_t>(raster.visible_frame_buffer, raster.visible_frame_buffer + raster.screen_size)});
}

// One whole run started at `start`, with `asked` applied by the hook.
std::vector<Frame> run(int start, Change asked) {
    fake_reset();
    fake.ticks_per_frame = ticks_per_frame;
    fake.keys = {{frames_in_run, 'x'}};
    fake.frame_hook = record_frame;
    frames.clear();
    change = asked;
    demo_detail = start;
    run_sequence();
    demo_detail = 1;
    return std::move(frames);
}

// Runs without a change, one per detail, made once.
const std::vector<Frame>& unchanged_run(int detail) {
    static std::map<int, std::vector<Frame>> runs;
    auto found = runs.find(detail);
    if (found == runs.end()) found = runs.emplace(detail, run(detail, Change{})).first;
    return found->second;
}

// Mean over the pixels and components of the difference of two pictures
// through demo_palette (6-bit components).
double mean_colour_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double total = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 3; ++c)
            total += std::abs(assets.demo_palette[3 * a[i] + c] - assets.demo_palette[3 * b[i] + c]);
    return total / (3.0 * static_cast<double>(a.size()));
}

class DetailChange : public ::testing::Test {
protected:
    void TearDown() override {
        demo_detail = 1;
        fake_reset();
        raster_init();
        assets_reset();
    }
};

struct ChangeCase {
    const char* name;
    int from;
    int to;
    int at;  // presented frame after which the change is asked for
};

class DetailChangeBetweenFrames : public DetailChange, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(DetailChangeBetweenFrames, SameDemoAndFromTheFourthPresentTheFramesOfARunStartedThere) {
    const ChangeCase c = GetParam();
    const std::vector<Frame> changed = run(c.from, Change{c.at, c.to});
    EXPECT_TRUE(change.answer);
    const std::vector<Frame>& before = unchanged_run(c.from);
    const std::vector<Frame>& after = unchanged_run(c.to);
    ASSERT_EQ(before.size(), changed.size());
    ASSERT_EQ(after.size(), changed.size());
    ASSERT_GT(changed.size(), size_t(c.at + 4));
    for (size_t n = 0; n < changed.size(); ++n) {
        const int presented = static_cast<int>(n) + 1;
        // The simulation is that of the run without the change.
        ASSERT_EQ(before[n].scene, changed[n].scene) << "frame " << presented;
        if (presented < c.at) {
            ASSERT_EQ(c.from, changed[n].detail);
            ASSERT_TRUE(before[n].picture == changed[n].picture) << "frame " << presented;
        } else if (presented > c.at) {
            ASSERT_EQ(c.to, changed[n].detail) << "frame " << presented;
            ASSERT_EQ(after[n].picture.size(), changed[n].picture.size());
            if (presented >= c.at + 4) {
                ASSERT_TRUE(after[n].picture == changed[n].picture) << "frame " << presented;
            } else {
                // The three buffers drawn before the change, carried over:
                // the same picture as the new run's, only coarser or finer
                // (mean colour difference per component in 0..63).
                const double difference = mean_colour_difference(changed[n].picture, after[n].picture);
                EXPECT_LT(difference, 1.0) << "frame " << presented;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DetailChangeBetweenFrames,
    ::testing::Values(ChangeCase{"OneToTwoInTheTitle", 1, 2, 10}, ChangeCase{"TwoToOneInTheAnimation", 2, 1, 60},
                      ChangeCase{"OneToThreeInTheAnimation", 1, 3, 55},
                      ChangeCase{"ThreeToTwoAsTheTitleEnds", 3, 2, 46}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    int start;
    Change asked;
    bool answer;
};

class DetailChangeThatChangesNothing : public DetailChange, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(DetailChangeThatChangesNothing, TheRunIsTheUnchangedRun) {
    const RefusedCase c = GetParam();
    const std::vector<Frame> changed = run(c.start, c.asked);
    EXPECT_EQ(c.answer, change.answer);
    const std::vector<Frame>& unchanged = unchanged_run(c.start);
    ASSERT_EQ(unchanged.size(), changed.size());
    for (size_t n = 0; n < changed.size(); ++n) {
        ASSERT_EQ(c.start, changed[n].detail);
        ASSERT_EQ(unchanged[n].scene, changed[n].scene) << "frame " << n + 1;
        ASSERT_TRUE(unchanged[n].picture == changed[n].picture) << "frame " << n + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refused, DetailChangeThatChangesNothing,
    ::testing::Values(RefusedCase{"SameDetail", 2, Change{20, 2}, true},
                      RefusedCase{"SameDetailOne", 1, Change{50, 1}, true},
                      RefusedCase{"Zero", 1, Change{20, 0}, false}, RefusedCase{"Nine", 2, Change{50, 9}, false},
                      RefusedCase{"Negative", 1, Change{50, -3}, false},
                      RefusedCase{"ArtNotThereYet", 1, Change{20, 3, true}, false}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
