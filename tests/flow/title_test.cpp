#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "assets/packed_image.h"
#include "assets/pictures.h"
#include "fake_platform.h"
#include "demo_fixture.h"
#include "raster/present.h"
#include "scene/tick_count.h"
#include "flow/title.h"
#include "flow/frame_loop.h"
#include "flow/motion.h"

namespace {

struct BlendCase {
    int row;
    int below;  // pixel already in the draw buffer
    int expected;
};

TEST(GlyphBlendTable, RowsFollowTheThreeBands) {
    build_glyph_blend_table();
    const BlendCase cases[] = {
        {0, 200, 200},   {127, 5, 5},       {1, 255, 255},                          // identity rows
        {128, 130, 2},   {128 + 10, 138, 20}, {128 + 100, 50, 127}, {255, 255, 127},  // brighten, capped at 127
        {256, 0, 255},   {256 + 3, 0, 255},  {256 + 5, 0, 254},     {511, 0, 129},    // second ramp
        {511, 127, 192}, {256 + 200, 131, 158}, {256 + 100, 228, 255}, {256, 255, 255},
        {256 + 6, 1, 254},  // (6 - 1) / 2 truncates to 2
    };
    for (const BlendCase& c : cases)
        EXPECT_EQ(c.expected, assets.glyph_blend_table[c.row * 256 + c.below])
            << "row " << c.row << " below " << c.below;
}

TEST(GlyphBlendTable, EveryEntryMatchesItsBand) {
    build_glyph_blend_table();
    for (int row = 0; row < 512; ++row)
        for (int d = 0; d < 256; ++d) {
            const int value = assets.glyph_blend_table[row * 256 + d];
            if (row < 128)
                ASSERT_EQ(d, value);
            else if (row < 256)
                ASSERT_EQ(std::min(row - 128 + d % 128, 127), value);
            else
                ASSERT_TRUE(value >= 129 && value <= 255) << row << " " << d;
        }
}

TEST(BlitGlyph, MapsOpaquePixelsOfOneGlyphCellOnly) {
    std::vector<uint8_t> sheet(320 * 30, 0);
    std::vector<uint8_t> screen(320 * 30, 40);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 17; ++x) sheet[y * 320 + x] = static_cast<uint8_t>((x + y) % 3 == 0 ? 0 : 2);
    std::vector<uint8_t> table(3 * 256);
    for (int i = 0; i < 3 * 256; ++i) table[i] = static_cast<uint8_t>(i / 256 * 100 + i % 256 % 7);
    blit_glyph(sheet.data(), screen.data(), table.data());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool inside = y < 24 && x < 16 && (x + y) % 3 != 0;
            ASSERT_EQ(inside ? 200 + 40 % 7 : 40, screen[y * 320 + x]) << x << "," << y;
        }
}

TEST(GlyphOffset, GlyphsTwentyToASheetRow) {
    EXPECT_EQ(0u, glyph_offset(' '));
    EXPECT_EQ(16u, glyph_offset('!'));
    EXPECT_EQ(7680u, glyph_offset(32 + 20));
    EXPECT_EQ(2u * 7680 + 5 * 16, glyph_offset(32 + 45));
    EXPECT_EQ(4u * 7680 + 19 * 16, glyph_offset(32 + 99));
}

TEST(TitleTiming, LevelAndRowFollowThePhase) {
    struct Case {
        int phase, level, row;
    };
    const Case cases[] = {{1055, 1, 175}, {1054, 2, 175}, {672, 384, 112}, {528, 384, 88},
                          {384, 384, 64}, {383, 383, 63},  {1, 1, 0},       {673, 383, 112}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.level, title_level(c.phase)) << c.phase;
        EXPECT_EQ(c.row, title_row(c.phase)) << c.phase;
    }
}

TEST(TitleTiming, PhaseFallsTwoPerTickAndWrapsEvery527Or528Ticks) {
    EXPECT_EQ(1055, title_phase(0));
    EXPECT_EQ(1053, title_phase(1));
    EXPECT_EQ(1, title_phase(527));
    EXPECT_EQ(1054, title_phase(528));  // wrapped: the second line starts
    // Line k is shown from tick 1055 (k - 1) / 2 on; the ninth wrap, the end,
    // comes at tick 4748.
    std::vector<int> wraps;
    int phase = title_phase_start;
    for (int32_t tick = 1; tick <= 5000; ++tick) {
        const int next = title_phase(tick);
        if (next > phase) wraps.push_back(tick);
        phase = next;
    }
    ASSERT_GE(wraps.size(), 9u);
    EXPECT_EQ(528, wraps[0]);
    EXPECT_EQ(1055, wraps[1]);
    EXPECT_EQ(1583, wraps[2]);
    EXPECT_EQ(4748, wraps[8]);
}

// A real phase: at whole moments the whole-number title, between them the
// phase falls on continuously and the line rises a 1/K row at a time.
TEST(TitleTiming, AtAMomentBetweenTicks) {
    for (int32_t tick = 0; tick <= 5000; ++tick) {
        const TitleMoment at = title_at({tick, 0.0});
        ASSERT_EQ(at.phase, title_phase(tick)) << tick;
        ASSERT_EQ(at.line, 2 * tick / title_phase_start) << tick;
        const int phase = title_phase(tick);
        ASSERT_EQ(title_level_at(at.phase), title_level(phase));
        for (int k : {1, 3, 8}) ASSERT_EQ(title_row_at(at.phase, k), title_row(phase, k)) << tick << " " << k;
    }
    const struct {
        Moment m;
        int64_t line;
        double phase;
    } cases[] = {{{0, 0.25}, 0, 1054.5}, {{527, 0.5}, 1, 1055.0}, {{527, 0.25}, 0, 0.5}, {{4747, 0.5}, 9, 1055.0},
                 {{4747, 0.25}, 8, 0.5}};
    for (const auto& c : cases) {
        const TitleMoment at = title_at(c.m);
        EXPECT_EQ(at.line, c.line) << c.m.tick << "+" << c.m.fraction;
        EXPECT_EQ(at.phase, c.phase) << c.m.tick << "+" << c.m.fraction;
    }
    // The faintest level stays the table's first visible row.
    EXPECT_EQ(title_level_at(0.5), 1);
    // At detail 4 the row moves a quarter row at a time: 6/4 of a phase.
    EXPECT_EQ(title_row_at(1054.5, 4), 703);
    EXPECT_EQ(title_row_at(1053.0, 4), 702);
    EXPECT_EQ(title_row_at(1054.5, 1), 175);
}

class TitleScroller : public ::testing::Test {
protected:
    void SetUp() override {
        fake_reset();
        unpack_pictures();
        font_before = assets.font_image;
    }
    std::vector<uint8_t> font_before;
};

TEST_F(TitleScroller, EndsAfterTheNinthLineWhateverTheFrameRate) {
    for (int ticks_per_frame : {1, 7, 64}) {
        fake_reset();
        unpack_pictures();
        fake.ticks_per_frame = ticks_per_frame;
        title_scroller();
        // A frame draws with the phase left by the one before, so the title
        // ends after the first frame that reaches tick 4748.
        EXPECT_EQ((4748 + ticks_per_frame - 1) / ticks_per_frame, fake.frames_presented) << ticks_per_frame;
        EXPECT_EQ(0, fake.keys_read);
    }
}

TEST_F(TitleScroller, RecoloursTheFontSheet) {
    fake.ticks_per_frame = 600;
    title_scroller();
    for (size_t i = image_pixel_offset; i < font_image_size; ++i) {
        const uint8_t p = font_before[i];
        ASSERT_EQ(p == 0 ? 0 : static_cast<uint8_t>(127 - p), assets.font_image[i]) << i;
    }
}

TEST_F(TitleScroller, AKeyEndsItAtOnceAndStaysWaiting) {
    fake.keys = {{0, 'x'}};
    fake.ticks_per_frame = 1;
    title_scroller();
    EXPECT_EQ(0, fake.frames_presented);
    EXPECT_EQ(0, fake.keys_read);
    EXPECT_EQ(0, tick_count);

    fake_reset();
    unpack_pictures();
    fake.keys = {{5, 's'}};
    fake.ticks_per_frame = 1;
    title_scroller();
    EXPECT_EQ(5, fake.frames_presented);
    EXPECT_EQ(0, fake.keys_read);
}

// The title's line at each presented frame, the motion switched to smooth
// after frame `to_smooth` and back after frame `to_original` (never: -1), as
// the page switches it; the front end gives each frame its whole tick.
std::vector<int64_t> title_lines_switched(int to_smooth, int to_original) {
    static std::vector<int64_t> lines;
    static int smooth_at;
    static int original_at;
    lines.clear();
    smooth_at = to_smooth;
    original_at = to_original;
    fake_reset();
    unpack_pictures();
    animation_progress = AnimationProgress{AnimationPart::title, false};
    motion = MotionState{};
    fake.ticks_per_frame = 7;
    fake.frame_hook = [] {
        lines.push_back(title_progress.line - title_lines);
        motion.moment = {tick_count.load(), 0.0};
        if (fake.frames_presented == smooth_at) change_demo_motion(MotionChoice::smooth);
        if (fake.frames_presented == original_at) change_demo_motion(MotionChoice::original);
    };
    title_scroller();
    motion = MotionState{};
    return lines;
}

// Switched in the title, each line comes and goes at the same frames as
// without a switch: the original's steps go on from the tick they come back
// at, neither repeating nor skipping a line.
TEST_F(TitleScroller, SwitchingTheMotionKeepsItsLinesInStep) {
    const std::vector<int64_t> expected = title_lines_switched(-1, -1);
    ASSERT_EQ((4748 + 6) / 7, static_cast<int>(expected.size()));
    for (const auto& [to_smooth, to_original] : {std::pair{100, 400}, std::pair{70, 77}, std::pair{300, 600}}) {
        EXPECT_EQ(expected, title_lines_switched(to_smooth, to_original)) << to_smooth << " to " << to_original;
    }
}

// Second-ramp pixels on the screen: where a glyph turned the picture red.
int shown_glyph_pixels() {
    return static_cast<int>(std::count_if(raster.visible_frame_buffer, raster.visible_frame_buffer + raster.screen_size,
                                          [](uint8_t p) { return p >= 128; }));
}

std::vector<int> glyph_pixels_per_frame;

TEST_F(TitleScroller, TheFirstLineFadesInFromNothing) {
    glyph_pixels_per_frame.clear();
    fake.ticks_per_frame = 8;
    fake.frame_hook = [] { glyph_pixels_per_frame.push_back(shown_glyph_pixels()); };
    fake.keys = {{70, 'x'}};  // stop during the first line
    title_scroller();
    ASSERT_EQ(70u, glyph_pixels_per_frame.size());
    // Frame 1 draws at level 1 (identity rows): nothing shows.
    EXPECT_EQ(0, glyph_pixels_per_frame[0]);
    // Halfway through the line (tick 264) the line is at full strength.
    EXPECT_GT(glyph_pixels_per_frame[34], 500);
}

}  // namespace
