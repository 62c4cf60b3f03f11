// The draw list: depth order, light-map cells and map choice, near clipping,
// projection limits, back-face test and the split of clipped quads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "assets/light_tables.h"
#include "raster/filler.h"
#include "raster/raster_state.h"
#include "scene/render.h"
#include "../raster/raster_fixture.h"

namespace {

// A flip table that is easy to predict and not its own inverse.
uint16_t test_flip(int cell) { return static_cast<uint16_t>(cell * 3 + 7); }

void flipped(int& u, int& v)
{
    const uint16_t cell = test_flip(((v & 255) << 8) | (u & 255));
    u = cell & 255;
    v = cell >> 8;
}

// A view vertex seen at screen (sx, sy) at depth z (a multiple of 160),
// normal facing the light straight on: cell (128, 128), not flipped.
ViewVertex seen_at(int sx, int sy, int32_t z)
{
    ViewVertex v;
    v.view = Vec3i{(160 - sx) * (z / 160), (sy - 100) * (z / 160), z};
    v.light_normal = Vec3i{0, 0, -4161536};
    return v;
}

class DrawListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        raster_init();
        scene_reset();
        raster.clip_x_max = 320;
        raster.clip_y_max = 200;
        raster.projection.centre_x = 160;
        raster.projection.centre_y = 100;
        raster.projection.focal_length = 160;
        for (int i = 0; i < 65536; ++i)
            assets.light_flip_table[i] = test_flip(i);
    }

    SceneFace face_of(ViewVertex& a, ViewVertex& b, ViewVertex& c) const
    {
        return SceneFace{{&a, &b, &c}, assets.light_maps, counting_shade().data()};
    }

    int drawn_pixels() const
    {
        int n = 0;
        for (size_t i = 0; i < raster.screen_size; ++i)
            n += raster.frame_buffers[0][i];
        return n;
    }

    void draw(const SceneFace& face)
    {
        const DepthEntry entry{0, &face};
        draw_faces(1, &entry);
    }
};

struct SortCase {
    const char* name;
    std::vector<int32_t> keys;
    std::vector<int> order;  // input positions in output order
};

TEST(DepthSort, SortsAscendingAndFixesTheOrderOfEqualKeys)
{
    const SortCase cases[] = {
        {"equal_keys_reversed", {7, 7, 7, 7, 7}, {4, 3, 2, 1, 0}},
        {"pairs_of_equal_keys", {5, 3, 5, 3}, {3, 1, 2, 0}},
        {"ascending_kept", {1, 2, 3}, {0, 1, 2}},
        {"descending_reversed", {3, 2, 1}, {2, 1, 0}},
        {"single", {42}, {0}},
        {"negative_keys", {-10, -30, -20, -30}, {3, 1, 2, 0}},
    };
    SceneFace faces[8];
    for (const SortCase& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<DepthEntry> entries;
        for (size_t i = 0; i < k.keys.size(); ++i)
            entries.push_back(DepthEntry{k.keys[i], &faces[i]});
        depth_sort(entries.data(), entries.data() + entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            EXPECT_EQ(entries[i].face - faces, k.order[i]) << "position " << i;
    }
}

TEST(DepthSort, AllFacesWithEqualKeysComeOutReversedAndMixedKeysAscending)
{
    static SceneFace faces[max_faces];
    DepthEntry entries[max_faces];
    for (int i = 0; i < max_faces; ++i)
        entries[i] = DepthEntry{-1000, &faces[i]};
    depth_sort(entries, entries + max_faces);
    for (int i = 0; i < max_faces; ++i)
        ASSERT_EQ(entries[i].face, &faces[max_faces - 1 - i]);

    std::mt19937 random(5);
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < max_faces; ++i)
            entries[i] = DepthEntry{-static_cast<int32_t>(random() % 40), &faces[i]};
        depth_sort(entries, entries + max_faces);
        std::vector<const SceneFace*> seen;
        for (int i = 0; i < max_faces; ++i) {
            if (i > 0) {
                ASSERT_LE(entries[i - 1].key, entries[i].key);
            }
            seen.push_back(entries[i].face);
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end());
    }
}

TEST_F(DrawListTest, FaceInFrontIsProjectedAsBCA)
{
    ViewVertex a = seen_at(100, 50, -20 * unit / 160 * 160);
    ViewVertex b = seen_at(80, 150, -30 * unit / 160 * 160);
    ViewVertex c = seen_at(250, 120, -40 * unit / 160 * 160);
    const FacePolygon p = face_polygon(face_of(a, b, c));
    ASSERT_EQ(p.count, 3);
    EXPECT_EQ(p.map, spot_light_map);
    const int expected[3][2] = {{80, 150}, {250, 120}, {100, 50}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.corner[i].screen_x, expected[i][0]);
        EXPECT_EQ(p.corner[i].screen_y, expected[i][1]);
        EXPECT_EQ(p.corner[i].u, 128);
        EXPECT_EQ(p.corner[i].v, 128);
    }
    EXPECT_EQ(p.corner[2].view_z, a.view.z);
}

TEST_F(DrawListTest, NearPlaneClipping)
{
    struct Case {
        const char* name;
        int32_t za, zb, zc;  // depths of corners A, B, C
        int count;
    };
    const Case cases[] = {
        {"all_in_front", -2 * unit, -3 * unit, -4 * unit, 3},
        {"one_corner_exactly_on_the_plane_counts_as_behind", near_z, -3 * unit, -4 * unit, 4},
        {"one_corner_behind_the_eye", 5 * unit, -3 * unit, -4 * unit, 4},
        {"two_corners_behind", near_z, 0, -4 * unit, 3},
        {"all_on_the_plane", near_z, near_z, near_z, 0},
        {"all_behind", near_z + 1, 0, 3 * unit, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ViewVertex a, b, c;
        a.view = Vec3i{unit / 4, unit / 8, k.za};
        b.view = Vec3i{-unit / 4, unit / 8, k.zb};
        c.view = Vec3i{0, -unit / 4, k.zc};
        a.light_normal = b.light_normal = c.light_normal = Vec3i{0, 0, -unit};
        const FacePolygon p = face_polygon(face_of(a, b, c));
        EXPECT_EQ(p.count, k.count);
        for (int i = 0; i < p.count; ++i)
            EXPECT_LE(p.corner[i].view_z, near_z);
    }
}

TEST_F(DrawListTest, CornerOnTheNearPlaneIsNotMovedByTheClip)
{
    // A at z = -32768 is behind: both its edges move it by a fraction with
    // numerator z + 32768 = 0, so the quad's first and last corners are A.
    ViewVertex a, b, c;
    a.view = Vec3i{12345, -6789, near_z};
    b.view = Vec3i{-unit, unit, -3 * unit};
    c.view = Vec3i{unit, unit, -4 * unit};
    a.light_normal = Vec3i{-unit, 2 * unit, -unit};  // cell (127, 130)
    b.light_normal = c.light_normal = Vec3i{0, 0, -unit};
    const FacePolygon p = face_polygon(face_of(a, b, c));
    ASSERT_EQ(p.count, 4);
    for (int i : {0, 3}) {
        EXPECT_EQ(p.corner[i].view_x, 12345);
        EXPECT_EQ(p.corner[i].view_y, -6789);
        EXPECT_EQ(p.corner[i].view_z, near_z);
        EXPECT_EQ(p.corner[i].u, 127);
        EXPECT_EQ(p.corner[i].v, 130);
    }
    EXPECT_EQ(p.corner[1].view_z, -3 * unit);
    EXPECT_EQ(p.corner[2].view_z, -4 * unit);
}

TEST_F(DrawListTest, ProjectedCoordinateOfExactly30000IsKeptAnd30001DropsTheFace)
{
    // At z = -1 unit: x * 160 / z = -30000 for x = 12288409 (-30000.998
    // truncated), -30001 for x = 12288410.
    struct Case {
        const char* name;
        int32_t x, y;
        bool kept;
    };
    const Case cases[] = {
        {"x_30000_left", 12288409, 0, true},   {"x_30001_left", 12288410, 0, false},
        {"x_30000_right", -12288409, 0, true}, {"x_30001_right", -12288410, 0, false},
        {"y_30000_up", 0, -12288409, true},     {"y_30001_up", 0, -12288410, false},
        {"y_30000_down", 0, 12288409, true},    {"y_30001_down", 0, 12288410, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        ViewVertex a = seen_at(150, 90, -unit / 160 * 160);
        ViewVertex b = seen_at(150, 110, -unit / 160 * 160);
        ViewVertex c;
        c.view = Vec3i{k.x, k.y, -unit};
        c.light_normal = Vec3i{0, 0, -unit};
        const FacePolygon p = face_polygon(face_of(a, b, c));
        EXPECT_EQ(p.count, k.kept ? 3 : 0);
        if (k.kept) {
            const FillVertex& far = p.corner[1];  // emitted order B, C, A
            EXPECT_EQ(std::max(std::abs(far.screen_x - 160), std::abs(far.screen_y - 100)), 30000);
        }
    }
}

TEST_F(DrawListTest, FaceWithOneCornerBeyondTheLimitDrawsNothingEvenAsAQuad)
{
    // One corner behind: a quad whose last corner projects past 30000; the
    // complete first triangle is dropped with it.
    // C'' = A + (C - A) * 0.75 at z = -0.5 unit: x = 30 units projects to
    // 9600 pixels and is drawn; x = 112.5 units would be 36000.
    ViewVertex a, b, c;
    a.view = Vec3i{0, 0, 10 * unit};
    b.view = Vec3i{-unit, unit, -3 * unit};
    c.view = Vec3i{40 * unit, -unit, -4 * unit};
    a.light_normal = b.light_normal = c.light_normal = Vec3i{0, 0, -unit};
    const FacePolygon kept = face_polygon(face_of(a, b, c));
    ASSERT_EQ(kept.count, 4);
    EXPECT_EQ(kept.corner[3].screen_x, 160 + 9600);
    draw(face_of(a, b, c));
    EXPECT_GT(drawn_pixels(), 0);

    SetUp();
    c.view.x = 150 * unit;
    EXPECT_EQ(face_polygon(face_of(a, b, c)).count, 0);
    draw(face_of(a, b, c));
    EXPECT_EQ(drawn_pixels(), 0);
}

struct CellCase {
    const char* name;
    int32_t nz[3];       // light-normal z of A, B, C
    bool ring;
    int flips[3];        // times each corner's cell is flipped
};

TEST_F(DrawListTest, LightMapCellsFlipForNormalsAwayFromTheLightAndTheSumChoosesTheMap)
{
    const CellCase cases[] = {
        {"all_towards_the_light", {-unit, -unit, -unit}, false, {0, 0, 0}},
        {"one_away_sum_negative", {unit, -unit, -2 * unit}, false, {1, 0, 0}},
        {"sum_exactly_zero_keeps_the_spot_map", {10 * unit, -4 * unit, -6 * unit}, false, {1, 0, 0}},
        {"sum_positive_takes_the_ring_map", {unit, unit, -unit}, true, {2, 2, 1}},
        {"sum_one_takes_the_ring_map", {1, 0, 0}, true, {2, 1, 1}},
    };
    // Normal x and y give the cell: (x >> 16) + 128, rounding down.
    const int32_t nx[3] = {-1, 20 * unit + 5, -31 * unit};
    const int32_t ny[3] = {5 * unit, -1, 63 * unit + unit / 2};
    const int cell_u[3] = {127, 148, 97};
    const int cell_v[3] = {133, 127, 191};
    for (const CellCase& k : cases) {
        SCOPED_TRACE(k.name);
        ViewVertex v[3] = {seen_at(100, 50, -20 * unit / 160 * 160), seen_at(80, 150, -20 * unit / 160 * 160),
                           seen_at(250, 120, -20 * unit / 160 * 160)};
        for (int i = 0; i < 3; ++i)
            v[i].light_normal = Vec3i{nx[i], ny[i], k.nz[i]};
        const FacePolygon p = face_polygon(face_of(v[0], v[1], v[2]));
        ASSERT_EQ(p.count, 3);
        EXPECT_EQ(p.map, k.ring ? ring_light_map : spot_light_map);
        // Emitted in the order B, C, A.
        for (int i = 0; i < 3; ++i) {
            int u = cell_u[i], w = cell_v[i];
            for (int f = 0; f < k.flips[i]; ++f)
                flipped(u, w);
            const FillVertex& out = p.corner[(i + 2) % 3];
            EXPECT_EQ(out.u, u) << "corner " << i;
            EXPECT_EQ(out.v, w) << "corner " << i;
        }
    }
}

TEST(BackFace, OnlyANegativeCrossProductFacesTheViewer)
{
    struct Case {
        const char* name;
        int ax, ay, bx, by, cx, cy;
        bool drawn;
    };
    const Case cases[] = {
        {"counterclockwise_on_screen", 0, 0, 0, 10, 10, 0, true},
        {"clockwise", 0, 0, 10, 0, 0, 10, false},
        {"collinear", 0, 0, 5, 5, 10, 10, false},
        {"two_equal_corners", 3, 4, 3, 4, 10, 0, false},
        // (x2 - x1)(y0 - y1) = 60000 * 40000 wraps to a negative 32-bit value.
        {"clockwise_but_the_32_bit_product_wraps", -29840, 30100, -29840, -9900, 30160, -9900, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const FillVertex a{static_cast<int16_t>(k.ax), static_cast<int16_t>(k.ay), 0, 0, 0, 0, 0};
        const FillVertex b{static_cast<int16_t>(k.bx), static_cast<int16_t>(k.by), 0, 0, 0, 0, 0};
        const FillVertex c{static_cast<int16_t>(k.cx), static_cast<int16_t>(k.cy), 0, 0, 0, 0, 0};
        EXPECT_EQ(faces_viewer(a, b, c), k.drawn);
    }
}

TEST_F(DrawListTest, FaceTurnedAwayOrEdgeOnDrawsNothing)
{
    const int32_t z = -20 * unit / 160 * 160;
    ViewVertex a = seen_at(100, 50, z), b = seen_at(80, 150, z), c = seen_at(250, 120, z);
    draw(face_of(a, b, c));
    EXPECT_GT(drawn_pixels(), 1000);

    SetUp();
    draw(face_of(a, c, b));
    EXPECT_EQ(drawn_pixels(), 0);

    SetUp();
    ViewVertex d = seen_at(100, 100, z), e = seen_at(150, 125, z), f = seen_at(200, 150, z);
    draw(face_of(d, e, f));
    draw(face_of(f, e, d));
    EXPECT_EQ(drawn_pixels(), 0);
}

TEST_F(DrawListTest, QuadFromTheNearClipIsDrawnAsTwoTrianglesSharingCornerZero)
{
    // C behind the eye: the emitted quad is (B, C', C'', A); its halves are
    // (B, C', C'') and (B, C'', A) and meet on the diagonal without overlap.
    ViewVertex a, b, c;
    a.view = Vec3i{-2 * unit, -unit, -3 * unit};
    b.view = Vec3i{2 * unit, -unit, -3 * unit};
    c.view = Vec3i{0, 2 * unit, unit};
    a.light_normal = b.light_normal = c.light_normal = Vec3i{0, 0, -unit};
    const SceneFace face = face_of(a, b, c);
    const FacePolygon p = face_polygon(face);
    ASSERT_EQ(p.count, 4);
    ASSERT_TRUE(faces_viewer(p.corner[0], p.corner[1], p.corner[2]));
    ASSERT_TRUE(faces_viewer(p.corner[0], p.corner[2], p.corner[3]));
    draw(face);
    const uint8_t* buffer = raster.frame_buffers[0];
    for (size_t i = 0; i < raster.screen_size; ++i)
        ASSERT_LE(buffer[i], 1);
    // A pixel of the window well inside each half.
    auto inside = [&](const FillVertex& q, const FillVertex& r, const FillVertex& s) -> int {
        for (int y = 0; y < raster.screen_height; ++y) {
            for (int x = 0; x < raster.screen_width; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                auto side = [&](const FillVertex& m, const FillVertex& n) {
                    const double ex = n.screen_x - m.screen_x, ey = n.screen_y - m.screen_y;
                    return ((px - m.screen_x) * ey - (py - m.screen_y) * ex) / std::sqrt(ex * ex + ey * ey);
                };
                if (side(q, r) > 3 && side(r, s) > 3 && side(s, q) > 3)
                    return buffer[y * raster.screen_width + x];
            }
        }
        ADD_FAILURE() << "no pixel inside";
        return -1;
    };
    EXPECT_EQ(inside(p.corner[0], p.corner[1], p.corner[2]), 1);
    EXPECT_EQ(inside(p.corner[0], p.corner[2], p.corner[3]), 1);
}

TEST_F(DrawListTest, SecondHalfOfAQuadIsTestedEvenWhenTheFirstIsCulled)
{
    // B lies just in front of the near plane and A far behind the eye: the
    // corner moved from A lands on B's pixel, so the first half (A', B, C)
    // has two equal corners and is culled; the second half (A', C, A'') is not.
    ViewVertex a, b, c;
    a.view = Vec3i{-3000000, 0, 1000000};
    b.view = Vec3i{0, 0, near_z - 1};
    c.view = Vec3i{-2 * unit, 6 * unit, -5 * unit};
    a.light_normal = b.light_normal = c.light_normal = Vec3i{0, 0, -unit};
    const SceneFace face = face_of(a, b, c);
    const FacePolygon p = face_polygon(face);
    ASSERT_EQ(p.count, 4);
    ASSERT_EQ(p.corner[0].screen_x, p.corner[1].screen_x);
    ASSERT_EQ(p.corner[0].screen_y, p.corner[1].screen_y);
    ASSERT_FALSE(faces_viewer(p.corner[0], p.corner[1], p.corner[2]));
    ASSERT_TRUE(faces_viewer(p.corner[0], p.corner[2], p.corner[3]));
    draw(face);
    EXPECT_GT(drawn_pixels(), 100);
}

TEST_F(DrawListTest, FacesAreBlendedInEntryOrder)
{
    // Two faces over the same pixels with different light: with a table in
    // which order matters, the later entry decides the result.
    static std::array<uint8_t, 65536> shade;
    for (int i = 0; i < 65536; ++i)
        shade[i] = static_cast<uint8_t>((i & 255) * 2 + (i >> 8));
    assets.light_maps[128 * 256 + 128] = 10;             // spot map, centre cell
    assets.light_maps[65536 + 128 * 256 + 128] = 20;     // ring map, centre cell
    const int32_t z = -20 * unit / 160 * 160;
    ViewVertex a = seen_at(100, 50, z), b = seen_at(80, 150, z), c = seen_at(250, 120, z);
    ViewVertex d = a, e = b, f = c;
    for (ViewVertex* v : {&d, &e, &f})
        v->light_normal = Vec3i{0, 0, unit};  // ring map; flip table sends (128,128) elsewhere
    for (int i = 0; i < 65536; ++i)
        assets.light_flip_table[i] = 0x8080;  // every cell to the centre
    SceneFace spot{{&a, &b, &c}, assets.light_maps, shade.data()};
    SceneFace ring{{&d, &e, &f}, assets.light_maps, shade.data()};
    const int x = 140, y = 110;
    const DepthEntry spot_then_ring[2] = {{0, &spot}, {0, &ring}};
    draw_faces(2, spot_then_ring);
    EXPECT_EQ(raster.frame_buffers[0][y * 320 + x], (0 * 2 + 10) * 2 + 20);
    std::memset(raster.frame_buffers[0], 0, raster.screen_size);
    const DepthEntry ring_then_spot[2] = {{0, &ring}, {0, &spot}};
    draw_faces(2, ring_then_spot);
    EXPECT_EQ(raster.frame_buffers[0][y * 320 + x], (0 * 2 + 20) * 2 + 10);
}

}  // namespace
