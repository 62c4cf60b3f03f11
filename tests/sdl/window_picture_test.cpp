// The window's picture as the CPU makes it: the same 4:3 picture as the
// capture's video at whole multiples, every source row equally tall at any
// height, and the size that lets the renderer draw it in one pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "capture/frame_to_rgb.h"
#include "sdl/window_picture.h"

namespace {

struct Picture {
    WindowPicture size;
    std::vector<uint32_t> argb;  // rows one picture width apart
    uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * size.width + x]; }
};

Picture make(const std::vector<uint8_t>& pixels, const uint32_t* colours, int width, int height) {
    Picture picture{window_picture_for(width, height), {}};
    picture.argb.resize(static_cast<size_t>(picture.size.width) * picture.size.height);
    make_window_picture(pixels.data(), colours, picture.size, reinterpret_cast<uint8_t*>(picture.argb.data()),
                        picture.size.width * 4);
    return picture;
}

TEST(WindowPicture, SizeForOnePass) {
    const struct {
        int destination_width, destination_height;
        int width, height;
        bool smooth;
    } cases[] = {
        {960, 720, 320, 720, false},     // the default window: widened by 3 by the renderer
        {320, 240, 320, 240, false},
        {1280, 960, 320, 960, false},
        {1440, 1080, 1600, 1080, true},  // 4.5 times: 5 times here, narrowed smoothly
        {1000, 750, 1280, 750, true},
        {100, 75, 320, 75, true},
    };
    for (const auto& c : cases) {
        const WindowPicture picture = window_picture_for(c.destination_width, c.destination_height);
        EXPECT_EQ(picture.width, c.width) << c.destination_width << "x" << c.destination_height;
        EXPECT_EQ(picture.height, c.height) << c.destination_width << "x" << c.destination_height;
        EXPECT_EQ(picture.smooth, c.smooth) << c.destination_width << "x" << c.destination_height;
    }
}

TEST(WindowPicture, WholeMultiplesShowTheCapturesFourToThreePicture) {
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>((i * 13 + i / 5) % 64);
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = 0xFF000000u | uint32_t{widen_dac_value(palette[i * 3])} << 16 |
                     uint32_t{widen_dac_value(palette[i * 3 + 1])} << 8 | widen_dac_value(palette[i * 3 + 2]);
    std::vector<uint8_t> pixels(64000);
    for (int i = 0; i < 64000; ++i) pixels[i] = static_cast<uint8_t>((i * 7919 + i / 320 * 31) % 256);

    for (int scale = 1; scale <= 4; ++scale) {
        const Picture picture = make(pixels, colours, 320 * scale, 240 * scale);
        ASSERT_EQ(picture.size.width, 320);  // the renderer repeats each column `scale` times
        std::vector<uint8_t> rgb(rgb_frame_size(scale));
        frame_to_rgb(pixels.data(), palette.data(), scale, rgb.data());
        for (int y = 0; y < 240 * scale; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint8_t* expected = &rgb[(static_cast<size_t>(y) * 320 * scale + x * scale) * 3];
                const uint32_t argb = picture.at(x, y);
                ASSERT_EQ(argb, 0xFF000000u | uint32_t{expected[0]} << 16 | uint32_t{expected[1]} << 8 | expected[2])
                    << "scale " << scale << " at " << x << "," << y;
            }
    }
}

TEST(WindowPicture, EverySourceRowIsEquallyTallAtAnyHeight) {
    // One white source row at a time: its white adds up over the output rows
    // to height / 200 rows of full white, within one step of rounding on
    // each of its two edges.
    uint32_t colours[256] = {};
    colours[1] = 0xFFFFFFFFu;
    for (int height : {150, 240, 300, 517, 720, 1080}) {
        for (int row : {0, 1, 2, 57, 100, 198, 199}) {
            std::vector<uint8_t> pixels(64000, 0);
            for (int x = 0; x < 320; ++x) pixels[row * 320 + x] = 1;
            const int width = height * 4 / 3;
            const Picture picture = make(pixels, colours, width, height);
            for (int x : {0, 1, picture.size.width - 1}) {
                int64_t total = 0;
                for (int y = 0; y < picture.size.height; ++y) total += picture.at(x, y) & 255;
                const double expected = 255.0 * height / 200;
                EXPECT_NEAR(static_cast<double>(total), expected, 1.0)
                    << "height " << height << " row " << row << " column " << x;
            }
            // Columns are whole repeats: every column of a source pixel alike.
            const int repeat = picture.size.width / 320;
            for (int y = 0; y < picture.size.height; y += 3)
                for (int x = 0; x < picture.size.width; ++x)
                    ASSERT_EQ(picture.at(x, y), picture.at(x / repeat * repeat, y));
        }
    }
}

// At detail K the source is 320K x 200K: each output pixel is the source
// column it repeats, its rows mixed by how much of the output row each
// covers (rounded half up per component), as the slow sum says.
TEST(WindowPicture, AtEveryDetailRowsMixByCoverage) {
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = 0xFF000000u | static_cast<uint32_t>((i * 37) % 256) << 16 |
                     static_cast<uint32_t>((i * 101 + 7) % 256) << 8 | static_cast<uint32_t>((255 - i) % 256);
    const struct {
        int detail, destination_width, destination_height, width;
        bool smooth;
    } cases[] = {
        {1, 960, 720, 320, false},    // the default window
        {1, 1000, 750, 1280, true},
        {1, 100, 75, 320, true},      // fewer rows than the source
        {2, 640, 480, 640, false},    // 400 rows to 480
        {2, 1280, 960, 640, false},   // widened by 2 by the renderer
        {3, 960, 720, 960, false},
        {6, 1920, 1440, 1920, false},  // fullscreen at 1920x1440
        {4, 1440, 1080, 2560, true},   // 1.125 times: twice here, narrowed smoothly
        {3, 800, 500, 960, true},      // fewer rows than the source: several mix
        {8, 2560, 1920, 2560, false},
    };
    for (const auto& c : cases) {
        const int source_width = 320 * c.detail;
        const int source_height = 200 * c.detail;
        std::vector<uint8_t> pixels(static_cast<size_t>(source_width) * source_height);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>((i * 7919 + i / source_width * 31 + i / 97) % 256);
        // Long runs of one index too, where the rows mixed are alike.
        for (size_t i = 0; i < pixels.size() / 3; ++i) pixels[i] = static_cast<uint8_t>(i / source_width / 5);
        const WindowPicture size =
            window_picture_for(c.destination_width, c.destination_height, source_width, source_height);
        ASSERT_EQ(c.width, size.width) << "detail " << c.detail;
        ASSERT_EQ(c.destination_height, size.height) << "detail " << c.detail;
        ASSERT_EQ(c.smooth, size.smooth) << "detail " << c.detail;
        std::vector<uint32_t> argb(static_cast<size_t>(size.width) * size.height);
        make_window_picture(pixels.data(), colours, size, reinterpret_cast<uint8_t*>(argb.data()), size.width * 4);
        const int repeat = size.width / source_width;
        const int64_t h = size.height;
        for (int y = 0; y < size.height; ++y) {
            // Output row y covers [y sh, (y + 1) sh) in units where a source row is h tall.
            const int64_t top = y * int64_t{source_height};
            const int64_t bottom = top + source_height;
            for (int x = 0; x < size.width; x += (y % 7 == 0 ? 1 : 13)) {
                uint64_t sums[3] = {0, 0, 0};
                for (int64_t r = top / h; r * h < bottom; ++r) {
                    const int64_t weight = std::min(bottom, (r + 1) * h) - std::max(top, r * h);
                    const uint32_t colour = colours[pixels[static_cast<size_t>(r) * source_width + x / repeat]];
                    for (int ch = 0; ch < 3; ++ch) sums[ch] += static_cast<uint64_t>(weight) * ((colour >> (16 - 8 * ch)) & 255);
                }
                uint32_t expected = 0xFF000000u;
                for (int ch = 0; ch < 3; ++ch)
                    expected |= static_cast<uint32_t>((sums[ch] + source_height / 2) / source_height) << (16 - 8 * ch);
                ASSERT_EQ(expected, argb[static_cast<size_t>(y) * size.width + x])
                    << "detail " << c.detail << " " << c.destination_width << "x" << c.destination_height << " at "
                    << x << "," << y;
            }
        }
    }
}

}  // namespace
