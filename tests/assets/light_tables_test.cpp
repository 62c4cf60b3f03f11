/*
 * Checks the shade table, the spot and ring light maps and the flip table against sample values
 * and against cell-by-cell formulas written out here. The shade fixture fills the demo palette
 * with a ramp, zeroes the table and rebuilds it before each test, then clears the palette again.
 * The light-map fixture fills its tables with a non-zero byte once per suite before building them,
 * so a cell no builder writes does not pass as zero. Every table is 256 by 256, indexed row * 256
 * + column as cell computes.
 */
#include "assets/light_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "assets/palette.h"
#include "numeric/exact_math.h"
#include "ramp_palette.h"

namespace {

// Index into a 256-column table: (1, 2) is 258.
int cell(int row, int column) { return row * 256 + column; }

// ------------------------------------------------------------------- shade

class ShadeTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        make_ramp_palette(assets.demo_palette);
        // Zeroed first so the test sees only what build_shade_table writes.
        std::memset(assets.shade_table, 0, sizeof assets.shade_table);
        build_shade_table();
    }
    // Clears the ramp so it does not carry over into later tests that share assets.
    void TearDown() override { std::memset(assets.demo_palette, 0, sizeof assets.demo_palette); }
};

TEST_F(ShadeTableTest, SampleValues) {
    const int black = 0, white = 127;
    const struct {
        int light, colour, expected;
    } samples[] = {
        {0, black, 128},   {255, white, 255}, {0, white, 157}, {128, black, 168},
        {40, black, 135},  {255, black, 216}, {19, black, 128},  // x still negative
        {22, black, 128},  // x positive but below 2
        {23, black, 129},
    };
    for (const auto& s : samples)
        EXPECT_EQ(s.expected, assets.shade_table[s.light * 256 + s.colour])
            << "light " << s.light << " colour " << s.colour;
    // Every light from 0 to 22 leaves black at 128; the samples show 23 as the first step up.
    for (int light = 0; light <= 22; ++light) EXPECT_EQ(128, assets.shade_table[light * 256 + black]);
}

// For each of the 256 colours, every entry is at least 128 and never falls as the light row rises.
TEST_F(ShadeTableTest, AlwaysTheRedRampAndNeverDarkerWithMoreLight) {
    for (int c = 0; c < 256; ++c)
        for (int s = 0; s < 256; ++s) {
            int entry = assets.shade_table[s * 256 + c];
            ASSERT_GE(entry, 128);
            if (s > 0) {
                ASSERT_GE(entry, assets.shade_table[(s - 1) * 256 + c]) << s << " " << c;
            }
        }
}

TEST_F(ShadeTableTest, TwinColoursShadeAlike) {
    // Entries 0/1 and 128/129 are all black, 127 and 255 white.
    for (int s = 0; s < 256; ++s) {
        EXPECT_EQ(assets.shade_table[s * 256 + 0], assets.shade_table[s * 256 + 129]);
        EXPECT_EQ(assets.shade_table[s * 256 + 127], assets.shade_table[s * 256 + 255]);
    }
}

// -------------------------------------------------------------- light maps

// The light maps and flip table written cell by cell, straight from their
// definition (with the program's own cos and pow, as on every platform), to
// hold the builders to.
int direct_profile(double d) {
    // At d = 0 the cosine branch gives ripple 1 and v = 225.999999 + 30, so 255; past the
    // threshold (d = 80) v falls in a straight line from 30 to 0 at d = 128.
    double a = 2.513274122871834 * d * 0.0078125;
    double v;
    if (a > 1.570796326794896) {
        v = (2.513274122871834 - a) * 30 / 0.942477796076938;
    } else {
        double ripple = (exact_cos(d * d * 0.005555555555555555) + 1) * 0.1 * 0.5 + 0.9;
        v = ripple * exact_pow(exact_cos(a), 1.5) * 225.999999 + 30;
    }
    return int(v);
}

// r is the distance from cell (128, 128). With c = 128 the centre folds to d = 0 (brightest) and r
// = 128 to d = 128; with c = 256 it is the other way round, which makes the ring.
int direct_light(int row, int column, double c) {
    double dx = column - 128, dy = row - 128;
    double r = std::sqrt(dx * dx + dy * dy);
    return direct_profile(std::fabs(std::fmod(r + c, 256) - 128));
}

class LightMapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The fill byte is not zero, so a cell the builders skip shows up as a mismatch.
        std::memset(assets.light_maps, 0xAB, sizeof assets.light_maps);
        std::memset(assets.light_flip_table, 0xAB, sizeof assets.light_flip_table);
        build_light_maps();
        build_light_flip_table();
    }
};

TEST_F(LightMapTest, SampleValues) {
    const struct {
        const char* name;
        int row, column;
        int spot, ring;
    } samples[] = {
        {"centre", 128, 128, 255, 0},
        {"radius 128 left", 128, 0, 0, 255},
        {"radius 128 top", 0, 128, 0, 255},
        {"corner (0, 0)", 0, 0, 36, 103},
        {"radius 10", 128, 138, 247, 6},
        {"radius 20", 108, 128, 214, 12},
        {"radius 40", 128, 88, 151, 24},
        {"radius 60", 188, 128, 81, 55},
        {"radius 100", 128, 228, 17, 195},
        {"radius 127", 128, 255, 0, 255},
        {"radius 28: ring at distance 100", 128, 156, 195, 17},
        {"radius 118: ring at distance 10", 10, 128, 6, 247},
    };
    for (const auto& s : samples) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.spot, spot_light_map[cell(s.row, s.column)]);
        EXPECT_EQ(s.ring, ring_light_map[cell(s.row, s.column)]);
    }
}

TEST_F(LightMapTest, EveryCellMatchesTheCellByCellDefinition) {
    // Includes row 0 and column 0, which have no mirror partner.
    int spot_mismatches = 0, ring_mismatches = 0;
    for (int row = 0; row < 256; ++row)
        for (int column = 0; column < 256; ++column) {
            // c = 128 gives the spot, c = 256 the ring.
            int spot = direct_light(row, column, 128);
            int ring = direct_light(row, column, 256);
            // Every mismatch is counted, but only the first four are reported.
            if (spot_light_map[cell(row, column)] != spot && ++spot_mismatches < 5)
                ADD_FAILURE() << "spot " << row << "," << column;
            if (ring_light_map[cell(row, column)] != ring && ++ring_mismatches < 5)
                ADD_FAILURE() << "ring " << row << "," << column;
        }
    EXPECT_EQ(0, spot_mismatches);
    EXPECT_EQ(0, ring_mismatches);
}

// (0, 0) lies 128 from the centre on each axis while (255, 255) lies only 127, so the corners sit
// at different distances and get different values.
TEST_F(LightMapTest, EdgeCornersDifferFromCorner00) {
    const struct {
        int row, column, spot, ring;
    } corners[] = {{0, 0, 36, 103}, {0, 255, 35, 106}, {255, 0, 35, 106}, {255, 255, 34, 109}};
    for (const auto& c : corners) {
        EXPECT_EQ(c.spot, spot_light_map[cell(c.row, c.column)]) << c.row << "," << c.column;
        EXPECT_EQ(c.ring, ring_light_map[cell(c.row, c.column)]) << c.row << "," << c.column;
    }
}

// ------------------------------------------------------------- flip table

TEST_F(LightMapTest, FlipSampleValues) {
    const struct {
        const char* name;
        int row, column;
        int expected;
    } samples[] = {
        {"centre goes to (128, 255)", 128, 128, 33023},
        {"right of the centre too", 128, 129, cell(128, 255)},
        {"left of the centre to (128, 1)", 128, 127, cell(128, 1)},
        {"radius 128 to the centre", 128, 0, 32896},
        {"radius 128 above to the centre", 0, 128, 32896},
        {"rows and columns are not swapped", 100, 200, cell(110, 175)},
        {"a corner goes the opposite way", 0, 0, cell(165, 165)},
        {"another cell", 30, 40, cell(130, 130)},
    };
    for (const auto& s : samples) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.expected, assets.light_flip_table[cell(s.row, s.column)]);
    }
}

// A cell moves along its own ray to radius 128 - r, beyond the centre when r exceeds 128. For
// (100, 200): dx 72, dy -28, r about 77.25, w about 50.75, giving offsets -18 and 47, so cell
// (110, 175). The centre has no direction and goes to cell(128, 255), 33023.
int direct_flip(int row, int column) {
    int dx = column - 128, dy = row - 128;
    if (dx == 0 && dy == 0) return 33023;
    double r = std::sqrt(double(dx * dx + dy * dy));
    double w = 128 - r;
    return (128 + int(dy * w / r)) * 256 + 128 + int(dx * w / r);
}

TEST_F(LightMapTest, FlipMatchesTheCellByCellDefinitionEverywhere) {
    int mismatches = 0;
    for (int row = 0; row < 256; ++row)
        for (int column = 0; column < 256; ++column) {
            int to = assets.light_flip_table[cell(row, column)];
            if (to != direct_flip(row, column) && ++mismatches < 5)
                ADD_FAILURE() << row << "," << column << " -> " << to;
            // Targets must stay within rows and columns 1..255.
            int to_row = to >> 8, to_column = to & 255;
            if ((to_row < 1 || to_column < 1) && ++mismatches < 5)
                ADD_FAILURE() << row << "," << column << " leaves 1..255";
        }
    EXPECT_EQ(0, mismatches);
}

TEST_F(LightMapTest, RingAtTheFlippedCellMatchesTheSpot) {
    // Inside radius 128 the two differ by at most 8, and by at most 1 for
    // about four cells in five.
    int inside = 0, within_one = 0;
    for (int row = 0; row < 256; ++row)
        for (int column = 0; column < 256; ++column) {
            int dx = column - 128, dy = row - 128;
            if (dx * dx + dy * dy >= 128 * 128) continue;
            // For r below 128 the ring folds to d = 128 - r and the spot to d = r, so the ring at
            // the flipped radius 128 - r has the spot's d; the small differences come from
            // truncating the target to a whole cell.
            int difference = std::abs(ring_light_map[assets.light_flip_table[cell(row, column)]] -
                                      spot_light_map[cell(row, column)]);
            ASSERT_LE(difference, 8) << row << "," << column;
            ++inside;
            within_one += difference <= 1;
        }
    // About 79% of the cells inside the circle differ by at most one, give or take two points.
    EXPECT_NEAR(0.79, double(within_one) / inside, 0.02);
}

}  // namespace
