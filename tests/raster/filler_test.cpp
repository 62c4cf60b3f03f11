// The shading filler: which pixels a triangle covers, and which light-map
// texel each of them reads.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "raster/filler.h"
#include "raster_fixture.h"

namespace {

struct DrawnRun {
    int y;
    int first;  // columns first..last drawn once
    int last;
};

// Rows of the draw buffer as runs of pixels drawn once; fails on a pixel
// drawn twice or a row with a gap.
std::vector<DrawnRun> drawn_runs(const uint8_t* buffer)
{
    std::vector<DrawnRun> runs;
    for (int y = 0; y < raster.screen_height; ++y) {
        int first = -1;
        int last = -1;
        for (int x = 0; x < raster.screen_width; ++x) {
            const uint8_t count = buffer[y * raster.screen_width + x];
            EXPECT_LE(count, 1) << "pixel drawn twice at " << x << "," << y;
            if (count == 0)
                continue;
            EXPECT_TRUE(last < 0 || last == x - 1) << "gap in row " << y;
            if (first < 0)
                first = x;
            last = x;
        }
        if (first >= 0)
            runs.push_back({y, first, last});
    }
    return runs;
}

int count_drawn(const uint8_t* buffer)
{
    int n = 0;
    for (size_t i = 0; i < raster.screen_size; ++i)
        n += buffer[i];
    return n;
}

using FillerTest = RasterTest;

struct NothingCase {
    const char* name;
    FillVertex a, b, c;
};

// Triangles that must leave the buffer as it was.
const NothingCase nothing_cases[] = {
    {"clockwise", screen_corner(10, 10), screen_corner(40, 40), screen_corner(10, 40)},
    {"clockwise_flat_top", screen_corner(10, 10), screen_corner(40, 10), screen_corner(25, 40)},
    {"clockwise_flat_bottom", screen_corner(25, 10), screen_corner(40, 40), screen_corner(10, 40)},
    {"all_on_one_row", screen_corner(10, 50), screen_corner(60, 50), screen_corner(30, 50)},
    {"collinear_sloped", screen_corner(10, 10), screen_corner(20, 20), screen_corner(40, 40)},
    {"one_row_high_lone_top_corner", screen_corner(10, 50), screen_corner(5, 51), screen_corner(20, 51)},
    {"all_corners_equal", screen_corner(30, 30), screen_corner(30, 30), screen_corner(30, 30)},
    {"two_corners_equal", screen_corner(30, 30), screen_corner(30, 30), screen_corner(60, 90)},
};

TEST_F(FillerTest, DegenerateAndClockwiseTrianglesDrawNothing)
{
    for (const NothingCase& k : nothing_cases) {
        SCOPED_TRACE(k.name);
        raster_init();
        SetUp();
        const FillTriangle p = triangle_of(k.a, k.b, k.c);
        fill_shaded_triangle(p, counting_shade().data());
        fill_shaded_polygon(p, counting_shade().data());
        EXPECT_EQ(count_drawn(draw_buffer()), 0);
    }
}

struct ShapeCase {
    const char* name;
    FillVertex a, b, c;
    std::vector<DrawnRun> rows;
};

// Row top + k covers first0 + first_step * k .. last0 + last_step * k.
std::vector<DrawnRun> sloped_rows(int top, int height, int first0, int first_step, int last0, int last_step)
{
    std::vector<DrawnRun> rows;
    for (int k = 0; k < height; ++k) {
        const int first = first0 + first_step * k;
        const int last = last0 + last_step * k;
        if (first <= last)
            rows.push_back({top + k, first, last});
    }
    return rows;
}

TEST_F(FillerTest, CoversRowsFromTopUpToButNotIncludingBottomAndRightEdges)
{
    const ShapeCase cases[] = {
        // Flat bottom: top row alone (n = 0), then 2k pixels around column 100.
        {"flat_bottom", screen_corner(100, 10), screen_corner(90, 20), screen_corner(110, 20),
         sloped_rows(10, 10, 100, -1, 99, 1)},
        // Flat top: columns 90+k .. 109-k; the bottom corner's row is not drawn.
        {"flat_top", screen_corner(90, 10), screen_corner(100, 20), screen_corner(110, 10),
         sloped_rows(10, 10, 90, 1, 109, -1)},
        // One row high with two corners on the top row: only that row.
        {"one_row_high_flat_top", screen_corner(10, 50), screen_corner(15, 51), screen_corner(20, 50),
         {{50, 10, 19}}},
        // Right angle at the top-left: row k covers k pixels.
        {"right_angle", screen_corner(10, 10), screen_corner(10, 14), screen_corner(14, 14),
         {{11, 10, 10}, {12, 10, 11}, {13, 10, 12}}},
        // Touching the right and bottom borders: column 319 at most, row 199 last.
        {"border_half", screen_corner(300, 180), screen_corner(320, 200), screen_corner(320, 180),
         sloped_rows(180, 20, 300, 1, 319, 0)},
    };
    for (const ShapeCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Every rotation of the corners draws the same pixels.
        const FillVertex corners[3] = {k.a, k.b, k.c};
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE("rotation " + std::to_string(r));
            SetUp();
            fill_shaded_triangle(triangle_of(corners[r], corners[(r + 1) % 3], corners[(r + 2) % 3]),
                                 counting_shade().data());
            const std::vector<DrawnRun> got = drawn_runs(draw_buffer());
            ASSERT_EQ(got.size(), k.rows.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].y, k.rows[i].y);
                EXPECT_EQ(got[i].first, k.rows[i].first) << "row " << got[i].y;
                EXPECT_EQ(got[i].last, k.rows[i].last) << "row " << got[i].y;
            }
        }
    }
}

TEST_F(FillerTest, WindowRectangleAsTwoTrianglesDrawsEveryPixelOnceAndNothingOutside)
{
    const FillVertex tl = screen_corner(0, 0), bl = screen_corner(0, 200);
    const FillVertex br = screen_corner(320, 200), tr = screen_corner(320, 0);
    fill_shaded_triangle(triangle_of(tl, bl, br), counting_shade().data());
    fill_shaded_triangle(triangle_of(tl, br, tr), counting_shade().data());
    for (size_t i = 0; i < raster.screen_size; ++i)
        ASSERT_EQ(draw_buffer()[i], 1) << "pixel " << i;
    EXPECT_TRUE(other_buffers_untouched());
}

TEST_F(FillerTest, SharedEdgesOfAPerturbedGridLeaveNoGapAndNoOverlap)
{
    // A grid whose outer corners lie on a rectangle and whose inner points are
    // jittered: every pixel of [20, 300) x [10, 190) must be drawn once.
    constexpr int cols = 8, rows = 6;
    constexpr int x0 = 20, x1 = 300, y0 = 10, y1 = 190;
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SetUp();
        FillVertex grid[rows + 1][cols + 1];
        for (int j = 0; j <= rows; ++j) {
            for (int i = 0; i <= cols; ++i) {
                int x = x0 + (x1 - x0) * i / cols;
                int y = y0 + (y1 - y0) * j / rows;
                if (i > 0 && i < cols)
                    x += static_cast<int>(random() % 23) - 11;
                if (j > 0 && j < rows)
                    y += static_cast<int>(random() % 19) - 9;
                grid[j][i] = screen_corner(x, y);
            }
        }
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < cols; ++i) {
                const FillVertex &a = grid[j][i], &b = grid[j][i + 1];
                const FillVertex &c = grid[j + 1][i], &d = grid[j + 1][i + 1];
                // Alternate the diagonal so both slopes are shared.
                if ((i + j + round) % 2 == 0) {
                    fill_shaded_triangle(triangle_of(a, c, d), counting_shade().data());
                    fill_shaded_triangle(triangle_of(a, d, b), counting_shade().data());
                } else {
                    fill_shaded_triangle(triangle_of(a, c, b), counting_shade().data());
                    fill_shaded_triangle(triangle_of(b, c, d), counting_shade().data());
                }
            }
        }
        for (int y = 0; y < raster.screen_height; ++y)
            for (int x = 0; x < raster.screen_width; ++x)
                ASSERT_EQ(pixel(x, y), (x >= x0 && x < x1 && y >= y0 && y < y1) ? 1 : 0) << x << "," << y;
    }
}

TEST_F(FillerTest, PixelDrawnByTwoFacesIsBlendedTwice)
{
    // shade[l2 * 256 + shade[l1 * 256 + c]]: with the counting table a pixel
    // under both triangles reads 2.
    const FillTriangle p = triangle_of(screen_corner(10, 10), screen_corner(10, 40), screen_corner(40, 40));
    fill_shaded_triangle(p, counting_shade().data());
    fill_shaded_triangle(p, counting_shade().data());
    EXPECT_EQ(pixel(10, 39), 2);
    EXPECT_EQ(pixel(38, 39), 2);
    EXPECT_EQ(pixel(39, 39), 0);
}

// Light-map contents that tell every byte of light_maps apart (never 0).
uint8_t texel_mark(int64_t index)
{
    return static_cast<uint8_t>(1 + (index * 31 + (index >> 8) * 7) % 255);
}

void mark_light_maps()
{
    for (int64_t i = 0; i < static_cast<int64_t>(sizeof assets.light_maps); ++i)
        assets.light_maps[i] = texel_mark(i);
}

TEST_F(FillerTest, StepAlongARowIsTheMiddleRowDifferenceOverItsPixelCount)
{
    // Right angle at (10,10), legs of 31 rows and columns: w = 32 pixels on
    // the middle row.  u runs 0..64 along the row (2 texels a pixel, 64/32,
    // not 64/31); v runs 0..62 down the left edge (2 map rows a screen row).
    for (int64_t i = 0; i < static_cast<int64_t>(sizeof assets.light_maps); ++i)
        assets.light_maps[i] = static_cast<uint8_t>((i & 255) + 2 * ((i >> 8) & 255));
    const FillTriangle p = triangle_of(screen_corner(10, 10, 0, 0), screen_corner(10, 41, 0, 62),
                                     screen_corner(41, 41, 64, 62));
    fill_shaded_triangle(p, light_shade().data());
    for (int y = 10; y < 41; ++y) {
        for (int x = 10; x < 10 + (y - 10); ++x) {
            const int u = 2 * (x - 10), v = 2 * (y - 10);
            ASSERT_EQ(pixel(x, y), static_cast<uint8_t>(u + 2 * v)) << x << "," << y;
        }
    }
}

TEST_F(FillerTest, FractionalStepsPickTheTexelUnderEachPixelFromAHalfTexelStart)
{
    // Right angle at (10,10), legs of 3: w = 4 on the middle row, where u
    // runs 0..3 and v 2..5, so each pixel steps 3/4 texel in u and in v.
    // Starting half a texel in, pixel p lies over texel floor(0.5 + 0.75p)
    // in both: (0,0) (1,1) (2,2) (2,2).  Down the left edge v runs 0..2 over
    // 3 rows, so row k starts on map row floor(0.5 + 2k/3): 0, 1, 1.
    mark_light_maps();
    raster.scratch.texel_offsets[4] = 12345;
    const FillTriangle p = triangle_of(screen_corner(10, 10, 0, 0), screen_corner(10, 13, 0, 2),
                                     screen_corner(13, 13, 3, 5));
    fill_shaded_triangle(p, light_shade().data());
    const int32_t expected_offsets[4] = {0, 257, 514, 514};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(raster.scratch.texel_offsets[i], expected_offsets[i]) << i;
    EXPECT_EQ(raster.scratch.texel_offsets[4], 12345);  // beyond w: left as it was
    // Row 10 is the lone top corner's row; rows 11 and 12 start on map row 1.
    EXPECT_EQ(pixel(10, 10), 0);
    EXPECT_EQ(pixel(10, 11), texel_mark(256));
    EXPECT_EQ(pixel(11, 11), 0);
    EXPECT_EQ(pixel(10, 12), texel_mark(256));
    EXPECT_EQ(pixel(11, 12), texel_mark(256 + 257));
    EXPECT_EQ(pixel(12, 12), 0);
}

struct ReadCase {
    const char* name;
    bool ring;        // map = ring_light_map instead of spot_light_map
    int u, v;         // the same at all corners: every pixel reads one byte
    int64_t index;    // that byte, counted from spot_light_map; -1: outside
};

TEST_F(FillerTest, ReadsOutsideTheChosenMapLandInTheOtherMapOrGiveLevelZero)
{
    const ReadCase cases[] = {
        {"inside_spot", false, 5, 10, 10 * 256 + 5},
        {"spot_row_256_is_ring_row_0", false, 5, 256, 65536 + 5},
        {"last_ring_row", true, 5, 255, 65536 + 255 * 256 + 5},
        {"past_the_ring_map", true, 0, 256, -1},
        // u and v start as unsigned 16-bit values.
        {"negative_u_wraps_into_the_spot_map", false, -304, 0, 65232},
        {"negative_u_wraps_into_the_ring_map", false, -304, 2, 65744},
        {"negative_v_lands_megabytes_away", false, 0, -1, -1},
        // (65535 * 256 + 65535) * 256 + 128 wraps past 2^32 to row 255,
        // column 255 of the spot map's extent, counted from the ring map.
        {"start_position_wraps_back_into_the_ring_map", true, -1, -1, 65536 + 65279},
        // The 24.8 start position wraps to a negative value.
        {"start_position_wraps_negative", false, 0, -32768, -1},
    };
    mark_light_maps();
    for (const ReadCase& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        std::memset(draw_buffer(), 0xEE, raster.screen_size);
        const FillTriangle p = triangle_of(screen_corner(10, 10, k.u, k.v), screen_corner(10, 30, k.u, k.v),
                                         screen_corner(30, 30, k.u, k.v), k.ring ? ring_light_map : spot_light_map);
        fill_shaded_triangle(p, light_shade().data());
        const uint8_t expected = k.index < 0 ? 0 : texel_mark(k.index);
        int drawn = 0;
        for (int y = 10; y < 30; ++y) {
            for (int x = 10; x < 10 + (y - 10); ++x) {
                ASSERT_EQ(pixel(x, y), expected) << x << "," << y;
                ++drawn;
            }
        }
        EXPECT_EQ(drawn, 190);
        EXPECT_EQ(pixel(10, 30), 0xEE);
    }
}

TEST_F(FillerTest, SpanLeavingTheMapsPartWayReadsLevelZeroOnlyForThePixelsOutside)
{
    // Last row of the ring map, u = 200 + 2p along each row: pixels with
    // u >= 256 lie past the end of light_maps.
    mark_light_maps();
    const FillTriangle p = triangle_of(screen_corner(10, 10, 200, 255), screen_corner(10, 41, 200, 255),
                                     screen_corner(41, 41, 264, 255), ring_light_map);
    fill_shaded_triangle(p, light_shade().data());
    int outside = 0;
    for (int y = 10; y < 41; ++y) {
        for (int x = 10; x < 10 + (y - 10); ++x) {
            const int u = 200 + 2 * (x - 10);
            const int64_t index = 65536 + 255 * 256 + u;
            if (index >= 131072)
                ++outside;
            ASSERT_EQ(pixel(x, y), index < 131072 ? texel_mark(index) : 0) << x << "," << y;
        }
    }
    EXPECT_GT(outside, 0);
}

}  // namespace
