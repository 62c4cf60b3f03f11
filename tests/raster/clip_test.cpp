// Cutting projected triangles to the window: which corners come out, where
// their u and v come from, and that the fans tile the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "raster/clip.h"
#include "raster/filler.h"
#include "raster_fixture.h"

namespace {

using ClipTest = RasterTest;

// A corner at screen (sx, sy) and depth z (16.16, a multiple of 160 so the
// projection gives sx and sy back exactly).
FillVertex corner_at(int sx, int sy, int32_t z, int u = 0, int v = 0)
{
    const int32_t x = (160 - sx) * (z / 160);
    const int32_t y = (sy - 100) * (z / 160);
    return projected_corner(x, y, z, u, v);
}

constexpr int32_t near_depth = -10 * unit / 160 * 160;

bool same_vertex(const FillVertex& a, const FillVertex& b)
{
    return a.screen_x == b.screen_x && a.screen_y == b.screen_y && a.u == b.u && a.v == b.v && a.view_x == b.view_x
        && a.view_y == b.view_y && a.view_z == b.view_z;
}

struct UnchangedCase {
    const char* name;
    FillVertex a, b, c;
};

TEST_F(ClipTest, TriangleInsideOrWithCornersOnTheBordersPassesUnchanged)
{
    const UnchangedCase cases[] = {
        {"inside", screen_corner(40, 30, 1, 2), screen_corner(60, 150, 3, 4), screen_corner(250, 90, 5, 6)},
        {"top_left_corner_and_bottom_border", screen_corner(0, 0, 7, 8), screen_corner(50, 200, 9, 10),
         screen_corner(200, 100, 11, 12)},
        {"right_border_and_window_corners", screen_corner(320, 50, 1, 1), screen_corner(0, 200, 2, 2),
         screen_corner(320, 200, 3, 3)},
        {"top_border_and_left_border", screen_corner(100, 0, 4, 4), screen_corner(0, 120, 5, 5),
         screen_corner(300, 150, 6, 6)},
    };
    for (const UnchangedCase& k : cases) {
        SCOPED_TRACE(k.name);
        FillVertex a = k.a, b = k.b, c = k.c;
        a.view_x = 11;
        b.view_y = 22;
        c.view_z = -33;
        FillVertex out[max_clip_corners];
        ASSERT_EQ(clip_corners(triangle_of(a, b, c), out), 3);
        EXPECT_TRUE(same_vertex(out[0], a));
        EXPECT_TRUE(same_vertex(out[1], b));
        EXPECT_TRUE(same_vertex(out[2], c));
    }
}

TEST_F(ClipTest, TriangleBeyondOneBorderDrawsNothing)
{
    const UnchangedCase cases[] = {
        {"above", corner_at(10, -50, near_depth), corner_at(10, -1, near_depth), corner_at(300, -20, near_depth)},
        {"below", corner_at(10, 201, near_depth), corner_at(10, 400, near_depth), corner_at(300, 250, near_depth)},
        {"left", corner_at(-50, 10, near_depth), corner_at(-50, 190, near_depth), corner_at(-1, 100, near_depth)},
        {"right", corner_at(321, 10, near_depth), corner_at(321, 190, near_depth), corner_at(500, 100, near_depth)},
        {"above_and_left", corner_at(-200, 50, near_depth), corner_at(-10, -300, near_depth),
         corner_at(-100, -100, near_depth)},
    };
    for (const UnchangedCase& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        FillVertex out[max_clip_corners];
        const FillTriangle p = triangle_of(k.a, k.b, k.c);
        EXPECT_EQ(clip_corners(p, out), 0);
        fill_shaded_polygon(p, counting_shade().data());
        for (size_t i = 0; i < raster.screen_size; ++i)
            ASSERT_EQ(draw_buffer()[i], 0);
    }
}

TEST_F(ClipTest, CornerAboveTheWindowGivesAQuadrilateralWithTwoNewCornersOnRowZero)
{
    // A above: edge A->B meets row 0 at x = 160 + trunc(-60 * -100 / -200)
    // = 130, edge C->A at 160 + trunc(60 * -100 / -200) = 190.
    const FillVertex a = corner_at(160, -100, near_depth, 128, 0);
    const FillVertex b = corner_at(100, 100, near_depth, 0, 200);
    const FillVertex c = corner_at(220, 100, near_depth, 255, 200);
    FillVertex out[max_clip_corners];
    ASSERT_EQ(clip_corners(triangle_of(a, b, c), out), 4);
    const int expected[4][2] = {{130, 0}, {100, 100}, {220, 100}, {190, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].screen_x, expected[i][0]) << i;
        EXPECT_EQ(out[i].screen_y, expected[i][1]) << i;
    }
    // At constant depth the view-space crossing is the screen one: row 0 is
    // half way from A to B and from A to C.
    EXPECT_NEAR(out[0].u, 64, 1);
    EXPECT_NEAR(out[0].v, 100, 1);
    EXPECT_NEAR(out[3].u, 192, 1);
    EXPECT_NEAR(out[3].v, 100, 1);

    // Drawn as the two fan triangles (130,0 100,100 220,100) and
    // (130,0 220,100 190,0): together the trapezoid, every pixel once.
    fill_shaded_polygon(triangle_of(a, b, c), counting_shade().data());
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < raster.screen_width; ++x) {
            const uint8_t count = pixel(x, y);
            ASSERT_LE(count, 1);
            // Inside the trapezoid away from its slanted edges: drawn.
            if (x > 131 - (30 * y) / 100 && x < 189 + (30 * y) / 100) {
                ASSERT_EQ(count, 1) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(pixel(160, 0), 1);
    EXPECT_EQ(pixel(160, 100), 0);
}

TEST_F(ClipTest, CornerWhereTheCutMeetsAnExistingCornerIsNotRepeated)
{
    // A on row 0; the edge B->A meets row 0 exactly at A.
    const FillVertex a = corner_at(100, 0, near_depth);
    const FillVertex c = corner_at(150, 50, near_depth);
    const FillVertex b = corner_at(100, -50, near_depth);
    FillVertex out[max_clip_corners];
    ASSERT_EQ(clip_corners(triangle_of(a, c, b), out), 3);
    EXPECT_EQ(out[0].screen_x, 100);
    EXPECT_EQ(out[0].screen_y, 0);
    EXPECT_EQ(out[1].screen_x, 150);
    EXPECT_EQ(out[1].screen_y, 50);
    EXPECT_EQ(out[2].screen_x, 125);
    EXPECT_EQ(out[2].screen_y, 0);
}

struct DroppedEdgeCase {
    const char* name;
    FillVertex a, b, c;
    std::vector<std::array<int, 2>> corners;  // screen positions that come out
};

TEST_F(ClipTest, EdgeDroppedByAPassSplitsTheDuplicateTestButKeepsItsNeighbours)
{
    const DroppedEdgeCase cases[] = {
        // B->C lies left of column 0.  A->B meets column 0 at
        // 40 + trunc(5 * -10 / -110) = 40, C->A at 40 + trunc(5 * -20 / -120)
        // = 40: the two new corners share a point but sit on either side of
        // the dropped edge, so both stay.
        {"neighbours_of_a_dropped_edge_on_one_point", corner_at(100, 45, near_depth), corner_at(-10, 40, near_depth),
         corner_at(-20, 40, near_depth), {{100, 45}, {0, 40}, {0, 40}}},
        // A and B have the same view position, so A->B never meets row 0's
        // plane (denominator 0) and is dropped; C->A still moves A to
        // 100 + trunc(50 * -10 / -60) = 108 on row 0.
        {"edge_without_a_view_space_crossing",
         FillVertex{100, -10, 0, 0, 0, 0, -unit}, FillVertex{50, 50, 0, 0, 0, 0, -unit},
         FillVertex{150, 50, 0, 0, 0, unit, -unit}, {{50, 50}, {150, 50}, {108, 0}}},
        // Every edge that crosses a border has no crossing: two corners are
        // left, which is no polygon.
        {"all_crossing_edges_without_a_crossing", screen_corner(100, -10), screen_corner(50, 50),
         screen_corner(150, 50), {}},
    };
    for (const DroppedEdgeCase& k : cases) {
        SCOPED_TRACE(k.name);
        FillVertex out[max_clip_corners];
        const int n = clip_corners(triangle_of(k.a, k.b, k.c), out);
        ASSERT_EQ(n, static_cast<int>(k.corners.size()));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(out[i].screen_x, k.corners[i][0]) << i;
            EXPECT_EQ(out[i].screen_y, k.corners[i][1]) << i;
        }
    }
}

TEST_F(ClipTest, NewCornerTakesUAndVFromTheViewSpaceCrossing)
{
    // A near (z = -2 units), B far (z = -40 units); B lies beyond column 320.
    // On the screen column 320 is 30% of the way from A to B, but the edge
    // in view space meets that border's plane only 2% of the way:
    // den = floor(-7176192 * 160 / 65536) - floor(2490368 * -160 / 65536)
    //     = -17520 + 6080 = -11440, num = 7208960 * 160 - 2621440 * 160
    //     = 734003200, t = -64161, u = 200 - floor(-200 * -64161 / 65536) = 5.
    const FillVertex a = projected_corner(unit / 2, 0, -2 * unit, 0, 100);
    const FillVertex c = projected_corner(unit / 2, -40960, -2 * unit, 0, 100);
    const FillVertex b = projected_corner(110 * unit, 0, -40 * unit, 200, 100);
    ASSERT_EQ(a.screen_x, 200);
    ASSERT_EQ(c.screen_y, 150);
    ASSERT_EQ(b.screen_x, 600);
    FillVertex out[max_clip_corners];
    const int n = clip_corners(triangle_of(a, c, b), out);
    ASSERT_GE(n, 3);
    const FillVertex& moved = out[n - 1];
    EXPECT_EQ(moved.screen_x, 320);
    EXPECT_EQ(moved.screen_y, 100);
    EXPECT_EQ(moved.u, 5);  // the screen-linear value would be 60
    EXPECT_EQ(moved.v, 100);
}

TEST_F(ClipTest, EdgeCutAtBothColumnBordersMovesItsEndFromTheStartsOldViewPosition)
{
    // The column pass moves u and v but no view-space field.  Here the edge
    // from the first corner (moved onto row 200, then onto column 0) to the
    // second (beyond column 320) is cut twice: the end's crossing is taken
    // from the start's row-200 view position but its column-0 u and v, so
    // it gets u 93, v 130 where the plane shows about 99 and 132.
    const FillVertex a{-96, 204, 207, 183, -4247439, -1732097, -2648201};
    const FillVertex b{501, 67, 34, 102, 7802169, 766642, -3658083};
    const FillVertex c{176, -15, 119, 121, 169098, 1151031, -1596600};
    FillVertex out[max_clip_corners];
    ASSERT_EQ(clip_corners(triangle_of(a, b, c), out), 6);
    const int expected[2][4] = {{0, 182, 187, 174}, {320, 108, 93, 130}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(out[i].screen_x, expected[i][0]) << i;
        EXPECT_EQ(out[i].screen_y, expected[i][1]) << i;
        EXPECT_EQ(out[i].u, expected[i][2]) << i;
        EXPECT_EQ(out[i].v, expected[i][3]) << i;
    }
}

// u and v as affine functions of the view-space position (in units).
struct LightField {
    double u0, ux, uy, uz;
    double v0, vx, vy, vz;
    double u(double x, double y, double z) const { return u0 + ux * x + uy * y + uz * z; }
    double v(double x, double y, double z) const { return v0 + vx * x + vy * y + vz * z; }
};

TEST_F(ClipTest, ClippedCornersKeepThePerspectiveCorrectLightMapPosition)
{
    // For random triangles crossing the borders, a new corner's u and v must
    // be those of the point of the triangle's plane seen at that corner's
    // screen position, up to the truncation of screen positions.
    std::mt19937 random(11);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * (random() / 4294967296.0); };
    int checked = 0;
    for (int round = 0; round < 400; ++round) {
        const LightField f{128, uniform(-1, 1), uniform(-1, 1), uniform(-0.5, 0.5),
                           128, uniform(-1, 1), uniform(-1, 1), uniform(-0.5, 0.5)};
        double p[3][3];
        FillVertex c[3];
        for (int i = 0; i < 3; ++i) {
            p[i][2] = uniform(-60, -3);
            const double sx = uniform(-200, 520), sy = uniform(-150, 350);
            p[i][0] = (160 - sx) * p[i][2] / 160;
            p[i][1] = (sy - 100) * p[i][2] / 160;
            c[i] = projected_corner(static_cast<int32_t>(p[i][0] * unit), static_cast<int32_t>(p[i][1] * unit),
                                    static_cast<int32_t>(p[i][2] * unit),
                                    static_cast<int>(std::lround(f.u(p[i][0], p[i][1], p[i][2]))),
                                    static_cast<int>(std::lround(f.v(p[i][0], p[i][1], p[i][2]))));
        }
        // An edge cut at both column borders is left to the case below.
        bool both_sides = false;
        for (int i = 0; i < 3; ++i) {
            const int x0 = c[i].screen_x, x1 = c[(i + 1) % 3].screen_x;
            both_sides = both_sides || (x0 < 0 && x1 > 320) || (x1 < 0 && x0 > 320);
        }
        if (both_sides)
            continue;
        // The plane through the three corners.
        const double e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        const double d = n[0] * p[0][0] + n[1] * p[0][1] + n[2] * p[0][2];
        FillVertex out[max_clip_corners];
        const int count = clip_corners(triangle_of(c[0], c[1], c[2]), out);
        // u and v of the plane point seen at screen position (sx, sy).
        auto seen = [&](double sx, double sy, double& u, double& v) {
            const double dir[3] = {(160.0 - sx) / 160, (sy - 100.0) / 160, 1};
            const double along = n[0] * dir[0] + n[1] * dir[1] + n[2] * dir[2];
            const double z = d / along;
            u = f.u(dir[0] * z, dir[1] * z, z);
            v = f.v(dir[0] * z, dir[1] * z, z);
        };
        for (int i = 0; i < count; ++i) {
            const FillVertex& o = out[i];
            // Screen positions are truncated at projection and on the move:
            // accept what the plane shows within a pixel of the corner, plus
            // the rounding of u and v (corners, t and the floor of the move).
            double u_lo = 1e9, u_hi = -1e9, v_lo = 1e9, v_hi = -1e9;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    double u, v;
                    seen(o.screen_x + dx, o.screen_y + dy, u, v);
                    u_lo = std::min(u_lo, u);
                    u_hi = std::max(u_hi, u);
                    v_lo = std::min(v_lo, v);
                    v_hi = std::max(v_hi, v);
                }
            }
            if (u_hi - u_lo > 20 || v_hi - v_lo > 20)
                continue;  // plane seen nearly edge-on: a pixel means a lot
            EXPECT_GE(o.u, u_lo - 3) << "round " << round << " corner " << i;
            EXPECT_LE(o.u, u_hi + 3) << "round " << round << " corner " << i;
            EXPECT_GE(o.v, v_lo - 3) << "round " << round << " corner " << i;
            EXPECT_LE(o.v, v_hi + 3) << "round " << round << " corner " << i;
            ++checked;
        }
    }
    EXPECT_GT(checked, 300);
}

TEST_F(ClipTest, TriangleOverTheWholeWindowDrawsEveryPixelOnce)
{
    // Corners far outside on three sides: the clipped polygon is the window
    // itself, drawn as a fan of two triangles.
    const FillVertex a = corner_at(-160, -220, near_depth);
    const FillVertex b = corner_at(-160, 740, near_depth);
    const FillVertex c = corner_at(800, -220, near_depth);
    FillVertex out[max_clip_corners];
    ASSERT_EQ(clip_corners(triangle_of(a, b, c), out), 4);
    fill_shaded_polygon(triangle_of(a, b, c), counting_shade().data());
    for (size_t i = 0; i < raster.screen_size; ++i)
        ASSERT_EQ(draw_buffer()[i], 1) << "pixel " << i;
    EXPECT_TRUE(other_buffers_untouched());
}

TEST_F(ClipTest, MeshReachingPastEveryBorderCoversTheWindowExactlyOnce)
{
    // A jittered grid in view space at varying depth whose screen image
    // reaches past all four borders: the clipped fans of all its triangles
    // must tile the window, every pixel drawn once, nothing outside.
    std::mt19937 random(3);
    constexpr int cols = 9, rows = 7;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SetUp();
        FillVertex grid[rows + 1][cols + 1];
        for (int j = 0; j <= rows; ++j) {
            for (int i = 0; i <= cols; ++i) {
                const int sx = -90 + 500 * i / cols + static_cast<int>(random() % 21) - 10;
                const int sy = -70 + 340 * j / rows + static_cast<int>(random() % 21) - 10;
                const int32_t z = -160 * static_cast<int32_t>(3000 + random() % 40000);
                grid[j][i] = corner_at(sx, sy, z, static_cast<int>(random() % 256), static_cast<int>(random() % 256));
            }
        }
        int fans = 0;
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < cols; ++i) {
                const FillVertex &a = grid[j][i], &b = grid[j][i + 1];
                const FillVertex &c = grid[j + 1][i], &d = grid[j + 1][i + 1];
                const FillTriangle halves[2] = {triangle_of(a, c, d), triangle_of(a, d, b)};
                for (const FillTriangle& h : halves) {
                    ASSERT_LT(winding(h.vertex[0], h.vertex[1], h.vertex[2]), 0);
                    FillVertex out[max_clip_corners];
                    if (clip_corners(h, out) > 3)
                        ++fans;
                    fill_shaded_polygon(h, counting_shade().data());
                }
            }
        }
        EXPECT_GT(fans, 0);
        for (size_t i = 0; i < raster.screen_size; ++i)
            ASSERT_EQ(draw_buffer()[i], 1) << "pixel " << i % raster.screen_width << "," << i / raster.screen_width;
        EXPECT_TRUE(other_buffers_untouched());
    }
}

}  // namespace
