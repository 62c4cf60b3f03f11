// A fixed run of the fish compared with golden values from an independent
// double-precision model (fish_reference.py).  Any change in the order of
// floating-point operations, in a truncation or in a wrap shows up here.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/scene_state.h"
#include "scene/tick_count.h"
#include "scene/waves.h"

namespace {

// One expected state after a given frame: the tick, the fish's integer fields and the camera's x
// and y, which are compared exactly, plus five single entries taken from the scene's matrices. The
// doubles are also compared with EXPECT_EQ, so they must match to the last bit.
struct Checkpoint {
    int frame;
    int32_t tick;
    Vec3i position;
    Vec3i target;
    EulerAngles angles;
    int32_t yaw;
    int32_t last_target_tick;
    int32_t camera_x, camera_y;
    double body_0_2;             // body_matrix[0][2]
    double segment_6_2_3;        // segment_matrices[6][2][3]
    double segment_normal_3_1_0; // segment_normal_matrices[3][1][0]
    double ring_4_0_3;           // ring_matrices[4][0][3]
    double nose_normal_2_1;      // nose_normal_matrix[2][1]
};

// Entries must be in ascending frame order and within 20000. The test only moves to the next entry
// when the current frame equals its frame, so an entry out of order is never reached and the final
// count check fails.
const Checkpoint checkpoints[] = {
    {1, 1, {-88473600, -32768000, 0}, {58982400, -16384000, -16384000}, {8639, -15662048, -78310240}, -33554432, 0, -31457280, -27525120,
     -0x1.775cb6f7c4a3bp-6, -0x1.7ff0e86c00000p+2, -0x1.04e39c006b271p-53, -0x1.b300000000000p+25, -0x1.7a2df54c697b0p-5},
    {2, 7, {-88451078, -32767987, -982781}, {58982400, -16384000, -16384000}, {17297, 57027397, 363447225}, -67108864, 0, -31457280, -27525120,
     0x1.55517dd950d92p-4, -0x1.dfe05fe1bfd80p+19, -0x1.04e39c006b271p-53, -0x1.b2d4030000000p+25, 0x1.3bfcd697d72f2p-3},
    {10, 29, {-88824594, -32767718, -4566167}, {58982400, -16384000, -16384000}, {86463, 106298723, -115726450}, -335544320, 0, -31457280, -27525120,
     0x1.3d31e6419b034p-3, -0x1.173e67a183d2cp+22, -0x1.04e39c006b271p-53, -0x1.b3ecf68000000p+25, -0x1.4552b2faa1143p-5},
    {100, 301, {-59874388, -32732296, -27419587}, {58982400, -16384000, -16384000}, {1116862, -1136414546, -468379830}, -815810045, 0, -31457280, -27525120,
     -0x1.fdd94e6002ccdp-1, -0x1.c2287798560aep+24, 0x1.00d9aa5ad31f6p-1, -0x1.db8ecfce1ef2ap+24, -0x1.1e6ef791fc509p-1},
    {1000, 2998, {16324693, -13746846, -31720129}, {107596483, -9835853, -14438940}, {48946863, -1004241102, -3266935}, -936565072, 2023, 16324693, -13746846,
     -0x1.fc0cf46cc9e51p-1, -0x1.173437f52483ep+25, 0x1.b45cf7d3daa2ap-8, -0x1.a610c37324e00p+16, 0x1.0552f4d091016p-6},
    {5000, 15001, {-50948804, -18648449, 1937331}, {76289928, -32768000, -15533974}, {22998096, -767473561, 515716985}, -692752007, 14613, -31457280, -18648449,
     -0x1.cd33c256d8d22p-1, -0x1.a33568a4a7d2ap+21, 0x1.06c821c77dfd0p-4, -0x1.2891d1d6a05b4p+24, 0x1.5d6ea1f180f98p-1},
    {20000, 59998, {76551588, 784490, 9076189}, {-102441126, -24745290, 6050684}, {-179113538, 1073179107, 254346925}, 1404157800, 59788, 31457280, 784490,
     0x1.ee86037991072p-1, 0x1.07f0a220f297ap+24, 0x1.311f3d6aff733p-2, 0x1.5786ae25cb8c6p+25, -0x1.f2291587f8289p-3},
};

// Elapsed ticks between -3 and 9: pauses and small steps backwards too.
int32_t tick_at(int frame) {
    // Worked values: frame 1 gives 3 + 1 - 3 = 1, frame 2 gives 6 + 4 - 3 = 7, frame 10 gives 30 +
    // 2 - 3 = 29, and frame 100 gives 300 + 4 - 3 = 301. These match the checkpoint ticks. Frames
    // 5 and 6 both give 16, so the fish sees a pause.
    const int32_t t = frame * 3 + (frame * frame) % 7 - 3;
    return t < 0 ? 0 : t;
}

// Every frame sets the tick and advances the fish. Only checkpoint frames call view_update and run
// the checks. The loop ends as soon as the last checkpoint has been consumed.
TEST(Trajectory, MatchesTheReferenceModelExactly) {
    scene_reset();
    size_t next = 0;
    for (int frame = 1; frame <= 20000 && next < std::size(checkpoints); ++frame) {
        // The shared global tick is assigned directly here, not counted by a clock.
        tick_count = tick_at(frame);
        fish_update();
        const Checkpoint& c = checkpoints[next];
        // Frames between checkpoints only advance the fish state.
        if (frame != c.frame) continue;
        ++next;
        // Runs before the camera and matrix checks below, on the fish state left by this frame's
        // update.
        view_update();
        // Every failure reported in this iteration carries the frame number.
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        EXPECT_EQ(tick_count.load(), c.tick);
        EXPECT_EQ(scene.fish.position.x, c.position.x);
        EXPECT_EQ(scene.fish.position.y, c.position.y);
        EXPECT_EQ(scene.fish.position.z, c.position.z);
        EXPECT_EQ(scene.fish.target.x, c.target.x);
        EXPECT_EQ(scene.fish.target.y, c.target.y);
        EXPECT_EQ(scene.fish.target.z, c.target.z);
        EXPECT_EQ(scene.fish.angles.pitch, c.angles.pitch);
        EXPECT_EQ(scene.fish.angles.heading, c.angles.heading);
        EXPECT_EQ(scene.fish.angles.roll, c.angles.roll);
        EXPECT_EQ(scene.fish.yaw, c.yaw);
        EXPECT_EQ(scene.fish.last_target_tick, c.last_target_tick);
        EXPECT_EQ(scene.camera_position.x, c.camera_x);
        EXPECT_EQ(scene.camera_position.y, c.camera_y);
        // The camera's z is the same constant at every checkpoint, so it is not stored per entry.
        EXPECT_EQ(scene.camera_position.z, 30801920);
        EXPECT_EQ(scene.body_matrix.m[0][2], c.body_0_2);
        EXPECT_EQ(scene.segment_matrices[6].m[2][3], c.segment_6_2_3);
        EXPECT_EQ(scene.segment_normal_matrices[3].m[1][0], c.segment_normal_3_1_0);
        EXPECT_EQ(scene.ring_matrices[4].m[0][3], c.ring_4_0_3);
        EXPECT_EQ(scene.nose_normal_matrix.m[2][1], c.nose_normal_2_1);
    }
    // Proves that every checkpoint was reached, in order.
    EXPECT_EQ(next, std::size(checkpoints));
    // The scene and the tick are shared globals, so both are put back for any test that runs after
    // this one.
    scene_reset();
    tick_count = 0;
}

// One wave-table case: a tick and a camera position as input, and expected results. Weighting
// entry i by i + 1 lets one sum cover all 320 columns (or 200 rows) and still notice an entry that
// has moved place. The first four entries are also checked directly.
struct WaveCase {
    int32_t tick;
    int32_t camera_x, camera_y;
    int64_t column_sum, row_sum;  // sums of entry x (index + 1)
    int32_t columns[4], rows[4];
};

const WaveCase wave_cases[] = {
    {0, 0, 0, 10704249, 845870080, {20, 20, 21, 22}, {960, 960, 1280, 1600}},
    {12345, -31457280, -27525120, 10663738, 847938240, {11, 12, 12, 13}, {0, 320, 320, 640}},
    {777, 1000000, 500000, 10662866, 846670720, {15, 15, 16, 16}, {320, 640, 960, 1280}},
};

TEST(Trajectory, WaveTablesMatchTheReferenceModel) {
    for (const WaveCase& c : wave_cases) {
        tick_count = c.tick;
        // Uses the same camera z as the trajectory checkpoints.
        scene.camera_position = {c.camera_x, c.camera_y, 30801920};
        wave_tables_update();
        int64_t column_sum = 0, row_sum = 0;
        // Each entry is widened to 64 bits before the multiply, so the products and the sum are
        // computed in 64 bits.
        for (int i = 0; i < 320; ++i) column_sum += int64_t{scene.wave_columns[i]} * (i + 1);
        for (int j = 0; j < 200; ++j) row_sum += int64_t{scene.wave_rows[j]} * (j + 1);
        EXPECT_EQ(column_sum, c.column_sum) << c.tick;
        EXPECT_EQ(row_sum, c.row_sum) << c.tick;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(scene.wave_columns[k], c.columns[k]) << c.tick << " " << k;
            EXPECT_EQ(scene.wave_rows[k], c.rows[k]) << c.tick << " " << k;
        }
    }
    // Puts back the shared globals that this test overwrote.
    scene_reset();
    tick_count = 0;
}

}  // namespace
