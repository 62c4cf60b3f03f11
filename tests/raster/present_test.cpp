// The warped present, the refill from the background window and the
// rotation of the three frame buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "raster/present.h"
#include "raster_fixture.h"

namespace {

using PresentTest = RasterTest;

// Offsets that the warp reads through: screen pixel (x, y) comes from rows[y] + columns[x] of the
// buffer being warped. Rows hold whole-row byte offsets and columns hold the offset within a row.
struct WaveTables {
    int32_t columns[320];
    int32_t rows[200];
};

// Tables that map each pixel to itself: (x, y) reads 320 * y + x.
WaveTables identity_tables()
{
    WaveTables t;
    for (int x = 0; x < 320; ++x)
        t.columns[x] = x;
    for (int y = 0; y < 200; ++y)
        t.rows[y] = 320 * y;
    return t;
}

// A 640x480 picture whose pixel values depend on row and column.
std::vector<uint8_t> test_picture(int seed)
{
    std::vector<uint8_t> picture(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            picture[y * 640 + x] = static_cast<uint8_t>(x * 3 + y * 7 + seed * 101);
    return picture;
}

// Values change along a row and also from row to row through the i / 320 term, so a wrong row or
// column offset reads a different byte.
void fill_pattern(uint8_t* buffer)
{
    for (size_t i = 0; i < raster.screen_size; ++i)
        buffer[i] = static_cast<uint8_t>(i * 13 + i / 320);
}

TEST_F(PresentTest, IdentityTablesShowTheDrawBufferUnchanged)
{
    const WaveTables t = identity_tables();
    const std::vector<uint8_t> picture = test_picture(0);
    fill_pattern(draw_buffer());
    std::vector<uint8_t> drawn(draw_buffer(), draw_buffer() + raster.screen_size);
    // The warp reads the draw buffer, and the picture only feeds the refill of a buffer. The
    // visible result therefore depends on what was drawn, not on the picture.
    present_frame(picture.data(), t.columns, t.rows);
    EXPECT_EQ(std::memcmp(raster.visible_frame_buffer, drawn.data(), raster.screen_size), 0);
}

TEST_F(PresentTest, ScreenPixelComesFromItsRowsSourceRowAndItsColumnsSourceColumn)
{
    struct Case {
        const char* name;
        int32_t (*column)(int x);
        int32_t (*row)(int y);
    };
    const Case cases[] = {
        {"all_columns_zero_repeat_the_first_pixel", [](int) { return 0; }, [](int y) { return 320 * y; }},
        {"rows_reversed", [](int x) { return x; }, [](int y) { return 320 * (199 - y); }},
        {"squeezed_and_shifted", [](int x) { return x * 300 / 320 + 20; },
         [](int y) { return 320 * (y * 197 / 200 + 3); }},
        {"last_pixel_everywhere", [](int) { return 319; }, [](int) { return 320 * 199; }},
    };
    const std::vector<uint8_t> picture = test_picture(1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from fresh buffers, because every present rotates the three buffers and
        // refills one of them.
        SetUp();
        WaveTables t;
        for (int x = 0; x < 320; ++x)
            t.columns[x] = k.column(x);
        for (int y = 0; y < 200; ++y)
            t.rows[y] = k.row(y);
        fill_pattern(draw_buffer());
        std::vector<uint8_t> drawn(draw_buffer(), draw_buffer() + raster.screen_size);
        present_frame(picture.data(), t.columns, t.rows);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                ASSERT_EQ(raster.visible_frame_buffer[y * 320 + x], drawn[t.rows[y] + t.columns[x]]) << x << "," << y;
    }
}

TEST_F(PresentTest, WindowPassedToAPresentLiesUnderTheDrawingThreePresentsLater)
{
    const WaveTables t = identity_tables();
    const std::vector<uint8_t> pictures[4] = {test_picture(1), test_picture(2), test_picture(3), test_picture(4)};
    // The storage addresses before any present, used to check that three presents bring every
    // buffer back to its slot.
    uint8_t* const start[3] = {raster.frame_buffers[0], raster.frame_buffers[1],
                               raster.frame_buffers[2]};
    // Windows at different places of their pictures.
    const int offsets[4] = {0, 140 * 640 + 160, 280 * 640 + 320, 17 * 640 + 5};
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        // The frame's drawing: one pixel.
        draw_buffer()[1000] = 0xAB;
        present_frame(pictures[frame].data() + offsets[frame], t.columns, t.rows);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const int i = y * 320 + x;
                // The first three frames draw over buffers that have not been refilled and still
                // read 0. Frame 3 draws over the buffer refilled from frame 0's window, read with
                // the picture's 640-byte stride.
                const uint8_t under = frame < 3 ? 0 : pictures[0][offsets[0] + y * 640 + x];
                ASSERT_EQ(raster.visible_frame_buffer[i], i == 1000 ? 0xAB : under) << x << "," << y;
            }
        }
        if (frame == 2) {
            for (int b = 0; b < 3; ++b)
                EXPECT_EQ(raster.frame_buffers[b], start[b]);
        }
    }
}

TEST_F(PresentTest, BottomRightWindowCopiesThePicturesLastCorner)
{
    const WaveTables t = identity_tables();
    const std::vector<uint8_t> picture = test_picture(5);
    // The draw buffer from before the present becomes the third buffer and is refilled from the
    // window.
    uint8_t* const refilled = draw_buffer();
    // Rows 280 to 479 and columns 320 to 639, so the window's last byte is the picture's last
    // byte.
    present_frame(picture.data() + 280 * 640 + 320, t.columns, t.rows);
    EXPECT_EQ(raster.frame_buffers[2], refilled);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(refilled[y * 320 + x], picture[(280 + y) * 640 + 320 + x]);
    // (280 + 199) * 640 + 320 + 319 = 307199, the picture's last index, lands at screen_size - 1.
    EXPECT_EQ(refilled[raster.screen_size - 1], picture.back());
}

}  // namespace
