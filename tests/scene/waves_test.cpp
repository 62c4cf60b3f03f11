#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "scene/camera.h"
#include "scene/math3d.h"
#include "scene/scene_state.h"
#include "scene/tick_count.h"
#include "scene/waves.h"
#include "demo_fixture.h"

namespace {

constexpr int32_t pixel = 196608;  // 3 units

class WavesTest : public FreshScene {
protected:

    static void update(int32_t tick, int32_t camera_x, int32_t camera_y) {
        tick_count = tick;
        scene.camera_position.x = camera_x;
        scene.camera_position.y = camera_y;
        wave_tables_update();
    }
};

TEST_F(WavesTest, AtTickZeroWithTheCameraAtZeroTheWavesPeak) {
    update(0, 0, 0);
    EXPECT_EQ(scene.wave_columns[0], 20);
    EXPECT_EQ(scene.wave_rows[0], 960);
}

// The tables are filled by a rotation instead of a cos per entry; they must
// still hold exactly the entries of the formulas, at any tick and camera.
TEST_F(WavesTest, TablesHoldExactlyTheFormulaEntries) {
    uint32_t state = 2463534242u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (int sample = 0; sample < 20000; ++sample) {
        int32_t tick;
        switch (sample % 3) {
            case 0: tick = sample; break;                                   // the first minutes
            case 1: tick = static_cast<int32_t>(next() % 400000); break;    // up to almost two hours
            default: tick = static_cast<int32_t>(next()); break;            // anywhere
        }
        const int32_t x = static_cast<int32_t>(next() % 62914561) - 31457280;
        const int32_t y = static_cast<int32_t>(next() % 55050241) - 27525120;
        update(tick, x, y);
        const int32_t t = wrap_mul(tick, 2) / 3;
        const int32_t cx = x / pixel, cy = -(y / pixel);
        for (int i = 0; i < 320; ++i) {
            ASSERT_EQ(scene.wave_columns[i], wave_column_entry(i, cx, t)) << tick << " " << x << " " << i;
        }
        for (int j = 0; j < 200; ++j) {
            ASSERT_EQ(scene.wave_rows[j], wave_row_entry(j, cy, t)) << tick << " " << y << " " << j;
        }
    }
}

TEST_F(WavesTest, EntryFormulasAtKnownPoints) {
    // cos(0) = 1: the full shift; cos(pi) region: none.
    EXPECT_EQ(wave_column_entry(0, 0, 0), 20);
    EXPECT_EQ(wave_column_entry(319, -319, 0), 319);  // 299.06 + 20
    EXPECT_EQ(wave_column_entry(0, 63, 0), 0);        // 3.15 rad
    EXPECT_EQ(wave_row_entry(0, 0, 0), 960);
    EXPECT_EQ(wave_row_entry(199, -199, 0), 199 * 320);  // 196.015 + 3
    EXPECT_EQ(wave_row_entry(0, 35, 0), 0);              // 3.18 rad
}

TEST_F(WavesTest, EntriesStayInsideThePicture) {
    const int32_t camera_xs[] = {-31457280, -160 * pixel - pixel + 1, -1, 0, 5 * pixel + 7, 31457280};
    const int32_t camera_ys[] = {-27525120, -1, 0, 3 * pixel, 27525120};
    const int32_t ticks[] = {0, 1, 2, 3, 100, 187, 188, 1000, 65536, 1000003, INT32_MAX - 1, INT32_MAX,
                             INT32_MIN, -12345};
    for (int32_t tick : ticks) {
        for (int32_t x : camera_xs) {
            for (int32_t y : camera_ys) {
                update(tick, x, y);
                for (int i = 0; i < 320; ++i) {
                    ASSERT_GE(scene.wave_columns[i], 0) << tick << " " << i;
                    ASSERT_LE(scene.wave_columns[i], 319) << tick << " " << i;
                }
                for (int j = 0; j < 200; ++j) {
                    ASSERT_GE(scene.wave_rows[j], 0) << tick << " " << j;
                    ASSERT_LE(scene.wave_rows[j], 199 * 320) << tick << " " << j;
                    ASSERT_EQ(scene.wave_rows[j] % 320, 0) << tick << " " << j;
                }
            }
        }
    }
}

TEST_F(WavesTest, SweepOfManyTicksCoversTheWholeShiftRange) {
    int32_t min_shift = 1000, max_shift = -1000, min_row_shift = 1000, max_row_shift = -1000;
    for (int32_t tick = 0; tick < 4000; tick += 7) {
        update(tick, (tick % 321 - 160) * pixel, (tick % 281 - 140) * pixel);
        // Columns 16m have an integral squeeze of 15m: the rest is the shift.
        for (int m = 0; m < 20; ++m) {
            const int32_t shift = scene.wave_columns[16 * m] - 15 * m;
            min_shift = std::min(min_shift, shift);
            max_shift = std::max(max_shift, shift);
        }
        const int32_t row_shift = scene.wave_rows[0] / 320;
        min_row_shift = std::min(min_row_shift, row_shift);
        max_row_shift = std::max(max_row_shift, row_shift);
    }
    // Shifts of 0..20 columns and 0..3 rows; the top ones need a phase of exactly 0.
    EXPECT_EQ(min_shift, 0);
    EXPECT_GE(max_shift, 19);
    EXPECT_LE(max_shift, 20);
    EXPECT_EQ(min_row_shift, 0);
    EXPECT_GE(max_row_shift, 2);
    EXPECT_LE(max_row_shift, 3);
}

TEST_F(WavesTest, CameraCountsOnlyThroughItsTruncatedPixelQuotient) {
    update(500, 0, 0);
    int32_t columns[320], rows[200];
    std::copy(scene.wave_columns, scene.wave_columns + 320, columns);
    std::copy(scene.wave_rows, scene.wave_rows + 200, rows);
    // Quotients truncate toward zero: -(3 units - 1) still gives 0.
    const struct {
        int32_t x, y;
    } same[] = {{pixel - 1, 0}, {-(pixel - 1), 0}, {0, pixel - 1}, {0, -(pixel - 1)}, {pixel - 1, -(pixel - 1)}};
    for (const auto& c : same) {
        update(500, c.x, c.y);
        for (int i = 0; i < 320; ++i) ASSERT_EQ(scene.wave_columns[i], columns[i]) << c.x << " " << i;
        for (int j = 0; j < 200; ++j) ASSERT_EQ(scene.wave_rows[j], rows[j]) << c.y << " " << j;
    }
    update(500, pixel, 0);
    bool column_changed = false;
    for (int i = 0; i < 320; ++i) column_changed |= scene.wave_columns[i] != columns[i];
    EXPECT_TRUE(column_changed);
    update(500, 0, -pixel);
    bool row_changed = false;
    for (int j = 0; j < 200; ++j) row_changed |= scene.wave_rows[j] != rows[j];
    EXPECT_TRUE(row_changed);
}

TEST_F(WavesTest, OnePixelOfCameraIsOneStepOfTheColumnWave) {
    // t = (tick x 2) / 3: tick 2 gives t = 1, the same phase as one pixel of
    // camera x at tick 0; the rows then differ only through t.
    update(2, 0, 0);
    int32_t columns[320];
    std::copy(scene.wave_columns, scene.wave_columns + 320, columns);
    update(0, pixel, 0);
    for (int i = 0; i < 320; ++i) EXPECT_EQ(scene.wave_columns[i], columns[i]) << i;
}

TEST_F(WavesTest, TimeStepsOfTheTruncatedThirds) {
    // Ticks 0 and 1 share t = 0; tick 2 is t = 1.
    update(0, 0, 0);
    int32_t columns[320];
    std::copy(scene.wave_columns, scene.wave_columns + 320, columns);
    update(1, 0, 0);
    for (int i = 0; i < 320; ++i) ASSERT_EQ(scene.wave_columns[i], columns[i]) << i;
    // Negative ticks truncate toward zero as well: -1 is t = 0.
    update(-1, 0, 0);
    for (int i = 0; i < 320; ++i) ASSERT_EQ(scene.wave_columns[i], columns[i]) << i;
}

}  // namespace
