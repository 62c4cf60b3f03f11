// The demo drawn at a detail factor K: the same demo (the scene does not
// depend on K), the same picture only finer (a frame at K reduced to 320x200
// matches the 1x frame of the same moment), and drawn at the finer step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/demo_tables.h"
#include "assets/detail_pictures.h"
#include "assets/glyph_blend_table.h"
#include "assets/light_tables.h"
#include "assets/palette.h"
#include "assets/pictures.h"
#include "data/detail_data.h"
#include "flow/frame_loop.h"
#include "flow/title.h"
#include "raster/filler.h"
#include "raster/present.h"
#include "raster/raster_state.h"
#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/mesh.h"
#include "scene/render.h"
#include "scene/scene_state.h"
#include "scene/tick_count.h"
#include "scene/waves.h"
#include "demo_fixture.h"

namespace {

// Start-up as the program does it at detail k: the 1x pictures, those at k
// made from them, the tables, the rasteriser at k; the title's sheet
// recoloured as the title does it.
void prepare_at(int k)
{
    unpack_pictures();
    if (k > 1) {
        std::vector<uint8_t> background;
        std::vector<uint8_t> font;
        set_detail_art_source({embedded_detail_background_pak, embedded_detail_font_pak});
        ASSERT_TRUE(make_detail_pictures(k, assets.background_image, assets.font_image, background, font));
        ASSERT_EQ(detail_background_image_size(k), background.size());
        ASSERT_EQ(detail_font_image_size(k), font.size());
        assets.background_image.swap(background);
        assets.font_image.swap(font);
    }
    build_demo_tables();
    raster_init(k);
    ASSERT_EQ(k, raster.detail);
    ASSERT_EQ(320 * k, raster.screen_width);
    ASSERT_EQ(200 * k, raster.screen_height);
    recolour_font_sheet(assets.font_image.data() + image_pixel_offset);
    build_glyph_blend_table();
}

// face_polygon as scene_render would have it at detail k.  It reads only
// raster.detail and raster.projection, so the buffers may stay those of
// detail 1; both are put back to detail 1's afterwards.
FacePolygon face_polygon_at(const SceneFace& face, int32_t k)
{
    raster.detail = k;
    raster.projection = Projection{160 * k, 160 * k, 100 * k};
    const FacePolygon polygon = face_polygon(face);
    raster.detail = 1;
    raster.projection = Projection{160, 160, 100};
    return polygon;
}

void advance_clock(int frame)
{
    // 64 ticks for every 70 frames, as at the paced frame rate.
    tick_count.store(static_cast<int32_t>(int64_t{frame + 1} * 64 / 70));
}

// What the simulation holds after a frame; the same at every K.
struct SceneSnapshot {
    std::vector<int32_t> values;
    std::vector<double> matrices;

    static SceneSnapshot take(int phase, int line)
    {
        SceneSnapshot s;
        auto add3 = [&](const Vec3i& v) { s.values.insert(s.values.end(), {v.x, v.y, v.z}); };
        add3(scene.fish.position);
        add3(scene.fish.target);
        s.values.insert(s.values.end(),
                        {scene.fish.angles.pitch, scene.fish.angles.heading, scene.fish.angles.roll, scene.fish.yaw,
                         scene.fish.last_target_tick, scene.fish.last_tick, scene.fish.frame_ticks,
                         static_cast<int32_t>(scene.random_state), tick_count.load(), phase, line});
        s.values.insert(s.values.end(), scene.fish.heading_history,
                        scene.fish.heading_history + heading_history_length);
        add3(scene.camera_position);
        for (int i = 0; i < scene.vertex_count; ++i) {
            add3(scene.scratch.view_vertices[i].view);
            add3(scene.scratch.view_vertices[i].light_normal);
        }
        // The draw order: each entry's key and face.
        for (int f = 0; f < scene.face_count; ++f)
            s.values.insert(s.values.end(),
                            {scene.scratch.depth_entries[f].key,
                             static_cast<int32_t>(scene.scratch.depth_entries[f].face - scene.scene_faces)});
        auto addm = [&](const Matrix4d& m) {
            for (const auto& row : m.m)
                s.matrices.insert(s.matrices.end(), std::begin(row), std::end(row));
        };
        addm(scene.body_matrix);
        addm(scene.view_matrix);
        for (const Matrix4d& m : scene.segment_matrices)
            addm(m);
        return s;
    }
    bool operator==(const SceneSnapshot&) const = default;
};

// `frames` title frames then `frames` animation frames, drawn at the
// raster's detail as the title and the frame loop draw them.
std::vector<SceneSnapshot> run_demo(int frames)
{
    std::vector<SceneSnapshot> snapshots;
    start_scene();
    fish_update();
    const uint8_t* sheet = assets.font_image.data() + image_pixel_offset;
    int phase = title_phase_start;
    int line = 0;
    for (int n = 0; n < frames; ++n) {
        draw_title_line(raster.frame_buffers[0], sheet, title_lines[line], phase);
        wave_tables_update();
        present_frame(background_window(), scene.wave_columns, scene.wave_rows);
        advance_clock(n);
        const int next_phase = title_phase(tick_count.load());
        if (next_phase > phase)
            line = (line + 1) % title_line_count;
        phase = next_phase;
        snapshots.push_back(SceneSnapshot::take(phase, line));
    }
    tick_count.store(0);
    for (int n = 0; n < frames; ++n) {
        animation_frame();
        advance_clock(n);
        snapshots.push_back(SceneSnapshot::take(0, 0));
    }
    return snapshots;
}

class DetailTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        scene_reset();
        tick_count.store(0);
        raster_init();
        assets_reset();
    }
};

TEST_F(DetailTest, TheSameDemoAtEveryDetail)
{
    constexpr int frames = 1000;
    prepare_at(1);
    const std::vector<SceneSnapshot> original = run_demo(frames);
    ASSERT_EQ(size_t{2 * frames}, original.size());
    // The fish moves: a simulation stuck in place would pass trivially.
    EXPECT_NE(original[frames].values, original.back().values);
    for (int k : {2, 3, 4}) {
        prepare_at(k);
        const std::vector<SceneSnapshot> finer = run_demo(frames);
        ASSERT_EQ(original.size(), finer.size());
        for (size_t n = 0; n < original.size(); ++n)
            ASSERT_TRUE(original[n] == finer[n]) << "detail " << k << ", frame " << n;
    }
}

// Projection and near clip at k against 1x, face by face, over a run of the
// animation: the same faces are kept and dropped (and culled, on the same
// original corners), and every corner lands on the same place (k times the
// 1x position, within the truncation).
TEST_F(DetailTest, FacesAreKeptAndPlacedAsAtOriginalDetail)
{
    prepare_at(1);
    start_scene();
    int compared = 0;
    int32_t largest_offset = 0;
    for (int n = 0; n < 2400; ++n) {
        animation_frame();
        advance_clock(n);
        for (int k : {1, 2, 4, 8}) {
            for (int f = 0; f < scene.face_count; ++f) {
                const FacePolygon one = face_polygon_at(scene.scene_faces[f], 1);
                const FacePolygon fine = face_polygon_at(scene.scene_faces[f], k);
                ASSERT_EQ(one.count, fine.count) << "frame " << n << ", face " << f << ", detail " << k;
                for (int i = 0; i < one.count; ++i) {
                    // Culling reads the original corners: the same at every K.
                    ASSERT_EQ(one.corner[i].screen_x, fine.original_x[i]);
                    ASSERT_EQ(one.corner[i].screen_y, fine.original_y[i]);
                    ASSERT_EQ(one.original_x[i], one.corner[i].screen_x);
                    ASSERT_EQ(one.original_y[i], one.corner[i].screen_y);
                    EXPECT_LE(std::abs(fine.corner[i].screen_x - k * one.corner[i].screen_x), k);
                    EXPECT_LE(std::abs(fine.corner[i].screen_y - k * one.corner[i].screen_y), k);
                    EXPECT_EQ(one.corner[i].u, fine.corner[i].u);
                    EXPECT_EQ(one.corner[i].v, fine.corner[i].v);
                    largest_offset = std::max({largest_offset, std::abs(one.corner[i].screen_x - 160),
                                               std::abs(one.corner[i].screen_y - 100)});
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 100000);
    // The run has corners further out than 30000 / 8 original pixels, which
    // 16-bit corners at detail 8 could not have kept: the wide corners are
    // exercised.
    EXPECT_GT(largest_offset, 30000 / 8);
}

// The ripple is the same on screen: at k, column i*k reads (divided by k)
// where column i reads at 1x, within the truncation and the finer camera.
TEST_F(DetailTest, TheWavesAreTheSameOnScreen)
{
    struct Moment {
        int32_t ticks;
        int32_t camera_x;
        int32_t camera_y;
    };
    const Moment moments[] = {{0, 0, 0}, {1234, 5000000, -3000000}, {98765, -31457280, 27525120},
                              {7, 196607, -196607}, {715000000, 12345678, 20000000}};
    for (int k : {2, 3, 4, 8}) {
        for (const Moment& m : moments) {
            scene_reset();
            tick_count.store(m.ticks);
            scene.camera_position.x = m.camera_x;
            scene.camera_position.y = m.camera_y;
            raster_init(1);
            wave_tables_update();
            const std::vector<int32_t> columns(scene.wave_columns, scene.wave_columns + 320);
            const std::vector<int32_t> rows(scene.wave_rows, scene.wave_rows + 200);
            raster_init(k);
            wave_tables_update();
            for (int i = 0; i < 320; ++i) {
                const double fine = static_cast<double>(scene.wave_columns[i * k]) / k;
                EXPECT_NEAR(columns[i], fine, 2.0) << "detail " << k << ", column " << i << ", ticks " << m.ticks;
            }
            for (int j = 0; j < 200; ++j) {
                const double fine = static_cast<double>(scene.wave_rows[j * k] / (320 * k)) / k;
                EXPECT_NEAR(rows[j] / 320, fine, 2.0) << "detail " << k << ", row " << j << ", ticks " << m.ticks;
            }
            // Every read stays inside the draw buffer.
            for (int i = 0; i < raster.screen_width; ++i) {
                ASSERT_GE(scene.wave_columns[i], 0);
                ASSERT_LT(scene.wave_columns[i], raster.screen_width);
            }
            for (int j = 0; j < raster.screen_height; ++j) {
                ASSERT_GE(scene.wave_rows[j], 0);
                ASSERT_LE(scene.wave_rows[j], (raster.screen_height - 1) * raster.screen_width);
                ASSERT_EQ(0, scene.wave_rows[j] % raster.screen_width);
            }
        }
    }
}

// A mask of a 1x-sized picture: which pixels are set.
using Mask = std::vector<bool>;

// The 1x pixels whose k x k block is at least half set.
Mask reduce(const Mask& fine, int k)
{
    Mask out(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int n = 0;
            for (int dy = 0; dy < k; ++dy)
                for (int dx = 0; dx < k; ++dx)
                    n += fine[static_cast<size_t>(y * k + dy) * 320 * k + x * k + dx] ? 1 : 0;
            out[y * 320 + x] = 2 * n >= k * k;
        }
    return out;
}

// Pixels of `reduced` that differ from `original` although no pixel within
// `reach` of them (in rows and columns) lies on the other side of the
// original's outline.  `grown_reach` for pixels set only in `reduced`,
// `shrunk_reach` for those set only in `original`.
int differences_off_the_outline(const Mask& original, const Mask& reduced, int grown_reach = 1,
                                int shrunk_reach = 1)
{
    int off = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            if (original[y * 320 + x] == reduced[y * 320 + x])
                continue;
            const int reach = reduced[y * 320 + x] ? grown_reach : shrunk_reach;
            bool near_outline = false;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int ny = y + dy;
                    const int nx = x + dx;
                    if (ny >= 0 && ny < 200 && nx >= 0 && nx < 320 &&
                        original[ny * 320 + nx] != original[y * 320 + x])
                        near_outline = true;
                }
            off += near_outline ? 0 : 1;
        }
    return off;
}

int count(const Mask& m) { return static_cast<int>(std::count(m.begin(), m.end(), true)); }

// The fish of the frame just moved to, drawn on an empty draw buffer: the
// shade table only gives the red ramp (128..255), so every fish pixel is set.
Mask fish_mask()
{
    std::memset(raster.frame_buffers[0], 0, raster.screen_size);
    scene_render();
    Mask m(raster.screen_size);
    for (size_t i = 0; i < raster.screen_size; ++i)
        m[i] = raster.frame_buffers[0][i] != 0;
    return m;
}

void move_to_frame(int frame)
{
    start_scene();
    for (int n = 0; n < frame; ++n) {
        tick_count.store(static_cast<int32_t>(int64_t{n} * 64 / 70));
        fish_update();
    }
    wave_tables_update();
    view_update();
}

// Frames with the fish small, middling and large on the screen.
const int fish_frames[] = {250, 650, 1200, 1400, 1600, 1700, 2300};

TEST_F(DetailTest, TheFishIsTheSameFishFiner)
{
    std::vector<Mask> original;
    prepare_at(1);
    for (int frame : fish_frames) {
        move_to_frame(frame);
        original.push_back(fish_mask());
    }
    for (int k : {2, 3, 4, 8}) {
        prepare_at(k);
        for (size_t i = 0; i < std::size(fish_frames); ++i) {
            move_to_frame(fish_frames[i]);
            const Mask fine = fish_mask();
            const Mask reduced = reduce(fine, k);
            ASSERT_GT(count(original[i]), 200) << "the fish is in view at frame " << fish_frames[i];
            // The filler leaves out the last 1.5 pixels of each span and the
            // bottom row of each triangle; at k that is 1.5 / k original
            // pixels, so the finer fish may reach up to two pixels beyond
            // the 1x outline on those sides, and no more than one inside it.
            EXPECT_EQ(0, differences_off_the_outline(original[i], reduced, 2, 1))
                << "detail " << k << ", frame " << fish_frames[i];

            // Drawn at the finer step: along the outline, many k x k blocks
            // are partly covered, which a 1x picture made larger never has.
            int mixed_blocks = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    int n = 0;
                    for (int dy = 0; dy < k; ++dy)
                        for (int dx = 0; dx < k; ++dx)
                            n += fine[static_cast<size_t>(y * k + dy) * raster.screen_width + x * k + dx] ? 1 : 0;
                    mixed_blocks += (n > 0 && n < k * k) ? 1 : 0;
                }
            int outline = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x + 1 < 320; ++x)
                    outline += original[i][y * 320 + x] != original[i][y * 320 + x + 1] ? 1 : 0;
            EXPECT_GT(mixed_blocks, outline / 2) << "detail " << k << ", frame " << fish_frames[i];
        }
    }
}

// Where the title's line at `phase` covers the screen.
Mask title_mask(int phase, const char* line)
{
    // Every blend gives 1: only where the glyphs' pixels land counts here.
    std::memset(assets.glyph_blend_table, 1, glyph_blend_table_size);
    std::vector<uint8_t> frame(raster.screen_size, 0);
    draw_title_line(frame.data(), assets.font_image.data() + image_pixel_offset, line, phase);
    Mask m(raster.screen_size);
    for (size_t i = 0; i < raster.screen_size; ++i)
        m[i] = frame[i] != 0;
    return m;
}

TEST_F(DetailTest, TheTitleLinesStandAtTheSamePlaces)
{
    const int phases[] = {1055, 900, 529, 300, 61, 6, 1};
    std::vector<Mask> original;
    prepare_at(1);
    for (int i = 0; i < static_cast<int>(std::size(phases)); ++i)
        original.push_back(title_mask(phases[i], title_lines[i % title_line_count]));
    for (int k : {2, 4, 8}) {
        prepare_at(k);
        for (int i = 0; i < static_cast<int>(std::size(phases)); ++i) {
            const Mask reduced = reduce(title_mask(phases[i], title_lines[i % title_line_count]), k);
            ASSERT_GT(count(original[i]), 500);
            // The line rises at the finer step, less than one original pixel
            // ahead of the 1x line, and its glyphs are rendered at k, not
            // enlarged (a stroke's edge may fall a pixel apart): only pixels
            // within two of the outline may differ.
            EXPECT_EQ(0, differences_off_the_outline(original[i], reduced, 2, 2))
                << "detail " << k << ", phase " << phases[i];
            // The line's box: top, bottom, left and right within one pixel.
            auto box = [](const Mask& m) {
                int box[4] = {200, -1, 320, -1};
                for (int y = 0; y < 200; ++y)
                    for (int x = 0; x < 320; ++x)
                        if (m[y * 320 + x]) {
                            box[0] = std::min(box[0], y);
                            box[1] = std::max(box[1], y);
                            box[2] = std::min(box[2], x);
                            box[3] = std::max(box[3], x);
                        }
                return std::vector<int>(box, box + 4);
            };
            const std::vector<int> one = box(original[i]);
            const std::vector<int> fine = box(reduced);
            for (int side = 0; side < 4; ++side)
                EXPECT_LE(std::abs(one[side] - fine[side]), 1)
                    << "detail " << k << ", phase " << phases[i] << ", side " << side;
        }
    }
}

// The background window at k, reduced, against the 1x window: the mean
// colour of each k x k block (6-bit DAC values through the demo palette)
// against the 1x pixel.  Bound: on average within 2 of 63 per component
// (the window stands up to one original pixel apart where the camera lies
// between whole pixels, and a painting at another size may differ in its
// fine detail, not in its colours at the 1x scale).
TEST_F(DetailTest, TheBackgroundIsTheSamePictureFiner)
{
    const int frames[] = {0, 700, 1950};
    std::vector<std::vector<uint8_t>> original;
    prepare_at(1);
    for (int frame : frames) {
        move_to_frame(frame);
        const uint8_t* window = background_window();
        std::vector<uint8_t> w(64000);
        for (int y = 0; y < 200; ++y)
            std::memcpy(w.data() + y * 320, window + y * 640, 320);
        original.push_back(w);
    }
    for (int k : {2, 4}) {
        prepare_at(k);
        for (size_t f = 0; f < std::size(frames); ++f) {
            move_to_frame(frames[f]);
            const uint8_t* window = background_window();
            const size_t row_bytes = 640 * static_cast<size_t>(k);
            double total = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    double mean[3] = {0, 0, 0};
                    for (int dy = 0; dy < k; ++dy)
                        for (int dx = 0; dx < k; ++dx) {
                            const uint8_t index = window[(y * k + dy) * row_bytes + x * k + dx];
                            for (int c = 0; c < 3; ++c)
                                mean[c] += assets.demo_palette[3 * index + c];
                        }
                    const uint8_t* one = assets.demo_palette + 3 * original[f][y * 320 + x];
                    for (int c = 0; c < 3; ++c)
                        total += std::abs(mean[c] / (k * k) - one[c]);
                }
            EXPECT_LT(total / (64000 * 3), 2.0) << "detail " << k << ", frame " << frames[f];
        }
    }
}

// At detail 8 (2560x1600) the sub-pixel arithmetic keeps to its ranges:
// polygons with corners at the projection's limits (30000 pixels from the
// centre), just off the screen's edges and across it, clipped and filled.
// Under the sanitizers any overflow or write outside the buffer stops the
// test; without them the check is that the fill stays on the screen.
TEST_F(DetailTest, ExtremePolygonsAtDetailEight)
{
    raster_init(8);
    raster.clip_x_max = raster.screen_width;
    raster.clip_y_max = raster.screen_height;
    raster.projection.centre_x = 1280;
    raster.projection.centre_y = 800;
    raster.projection.focal_length = 1280;
    std::vector<uint8_t> shade(256 * 256);
    for (size_t i = 0; i < shade.size(); ++i)
        shade[i] = static_cast<uint8_t>(128 + (i >> 8) / 2);  // any light: non-zero

    // Corners as projected: screen = centre + (x, y) / z * f, view space
    // consistent with it so that the clipper's crossings are found.
    auto corner = [](int32_t sx, int32_t sy, int16_t u, int16_t v) {
        const int32_t z = -65536;  // one unit in front
        FillVertex c{};
        c.screen_x = static_cast<int16_t>(sx);
        c.screen_y = static_cast<int16_t>(sy);
        c.u = u;
        c.v = v;
        c.view_z = z;
        c.view_x = static_cast<int32_t>(int64_t{1280 - sx} * 65536 / 1280);
        c.view_y = static_cast<int32_t>(int64_t{sy - 800} * 65536 / 1280);
        return c;
    };
    const int32_t lo_x = 1280 - 30000, hi_x = 1280 + 30000, lo_y = 800 - 30000, hi_y = 800 + 30000;
    const FillVertex cases[][3] = {
        {corner(lo_x, lo_y, 0, 0), corner(lo_x, hi_y, 0, 255), corner(hi_x, 800, 255, 128)},
        {corner(hi_x, hi_y, 255, 255), corner(lo_x, hi_y, 0, 255), corner(1280, lo_y, 128, 0)},
        {corner(0, 0, 0, 0), corner(0, 1600, 0, 255), corner(2560, 1600, 255, 255)},
        {corner(-1, -1, 0, 0), corner(-1, 1601, 0, 255), corner(2561, 800, 255, 128)},
        {corner(lo_x, 0, 0, 0), corner(1280, 1600, 128, 255), corner(hi_x, 0, 255, 0)},
        {corner(2559, 1599, 0, 0), corner(2560, 1600, 255, 255), corner(2558, 1600, 0, 255)},
        {corner(lo_x, 799, -32768, -32768), corner(1280, hi_y, 32767, 32767), corner(hi_x, 801, 32767, -32768)},
    };
    for (const auto& c : cases) {
        std::memset(raster.frame_buffers[0], 0, raster.screen_size);
        FillTriangle triangle{};
        triangle.map = assets.light_maps;
        triangle.pitch = 256;
        std::copy(std::begin(c), std::end(c), triangle.vertex);
        fill_shaded_polygon(triangle, shade.data());
        // Corners in either winding: the other one is drawn too.
        std::swap(triangle.vertex[1], triangle.vertex[2]);
        fill_shaded_polygon(triangle, shade.data());
    }
    // The big polygons cover most of the screen, corner pixels included.
    std::memset(raster.frame_buffers[0], 0, raster.screen_size);
    FillTriangle triangle{};
    triangle.map = assets.light_maps;
    triangle.pitch = 256;
    triangle.vertex[0] = corner(lo_x, lo_y, 0, 0);
    triangle.vertex[1] = corner(lo_x, hi_y, 0, 255);
    triangle.vertex[2] = corner(hi_x, 800, 255, 128);
    fill_shaded_polygon(triangle, shade.data());
    std::swap(triangle.vertex[1], triangle.vertex[2]);
    fill_shaded_polygon(triangle, shade.data());
    size_t covered = 0;
    for (size_t i = 0; i < raster.screen_size; ++i)
        covered += raster.frame_buffers[0][i] != 0 ? 1 : 0;
    EXPECT_GT(covered, raster.screen_size * 9 / 10);
}

}  // namespace
