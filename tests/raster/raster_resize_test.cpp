// The raster's screen resized in the middle of a run: each buffer keeps its
// place in the three-buffer order and its picture, resampled to the new size.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "raster/raster_state.h"

namespace {

// A picture that tells every pixel and every buffer apart: buffer b's pixel
// at (x, y) of a width-wide screen.
uint8_t pattern(int buffer, int x, int y) { return static_cast<uint8_t>(buffer * 61 + x * 7 + y * 13); }

TEST(RasterResize, BuffersKeepTheirOrderAndPictureAtTheNewSize) {
    struct Case {
        int from, to;
    };
    for (const Case c : {Case{1, 2}, Case{2, 1}, Case{1, 3}, Case{3, 2}, Case{4, 8}, Case{8, 1}}) {
        raster_init(c.from);
        // The order after one present: the storage rotated.
        std::swap(raster.frame_buffers[0], raster.frame_buffers[1]);
        std::swap(raster.frame_buffers[1], raster.frame_buffers[2]);
        uint8_t* pictures[4] = {raster.frame_buffers[0], raster.frame_buffers[1],
                                raster.frame_buffers[2], raster.visible_frame_buffer};
        for (int b = 0; b < 4; ++b)
            for (int y = 0; y < raster.screen_height; ++y)
                for (int x = 0; x < raster.screen_width; ++x)
                    pictures[b][y * raster.screen_width + x] = pattern(b, x, y);
        raster.clip_x_max = raster.screen_width;
        raster.projection.centre_y = 100 * c.from;
        raster.projection.focal_length = 160 * c.from;
        for (int i = 0; i < max_span_length; ++i) raster.scratch.texel_offsets[i] = i * 3 - 7;

        RasterState resized = raster_state_at_detail(c.to);
        raster = std::move(resized);
        ASSERT_EQ(c.to, raster.detail);
        ASSERT_EQ(320 * c.to, raster.screen_width);
        ASSERT_EQ(200 * c.to, raster.screen_height);
        EXPECT_EQ(raster.screen_width, raster.clip_x_max);
        EXPECT_EQ(100 * c.to, raster.projection.centre_y);
        EXPECT_EQ(160 * c.to, raster.projection.focal_length);
        for (int i = 0; i < max_span_length; ++i) ASSERT_EQ(i * 3 - 7, raster.scratch.texel_offsets[i]);
        const uint8_t* resized_pictures[4] = {raster.frame_buffers[0], raster.frame_buffers[1],
                                              raster.frame_buffers[2], raster.visible_frame_buffer};
        // Each pixel is the old pixel under its centre.
        for (int b = 0; b < 4; ++b)
            for (int y = 0; y < raster.screen_height; ++y)
                for (int x = 0; x < raster.screen_width; ++x) {
                    const int old_x = (2 * x + 1) * c.from / (2 * c.to);
                    const int old_y = (2 * y + 1) * c.from / (2 * c.to);
                    ASSERT_EQ(pattern(b, old_x, old_y), resized_pictures[b][y * raster.screen_width + x])
                        << c.from << " to " << c.to << ", buffer " << b << " at " << x << "," << y;
                }
    }
    raster_init();
}

}  // namespace
