#pragma once
// Shared set-up of the rasteriser tests: a clean context with the screen's
// clip window and projection, and a shade table that counts draws.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "assets/light_tables.h"
#include "raster/fill_triangle.h"
#include "raster/raster_state.h"

inline constexpr int32_t unit = 65536;  // one scene unit in 16.16

// [light * 256 + c] = c + 1: every draw of a pixel adds one, whatever the light.
inline const std::array<uint8_t, 65536>& counting_shade()
{
    static const std::array<uint8_t, 65536> table = [] {
        std::array<uint8_t, 65536> t{};
        for (int i = 0; i < 65536; ++i)
            t[i] = static_cast<uint8_t>((i & 255) + 1);
        return t;
    }();
    return table;
}

// [light * 256 + c] = light: the pixel shows the light level it read.
inline const std::array<uint8_t, 65536>& light_shade()
{
    static const std::array<uint8_t, 65536> table = [] {
        std::array<uint8_t, 65536> t{};
        for (int i = 0; i < 65536; ++i)
            t[i] = static_cast<uint8_t>(i >> 8);
        return t;
    }();
    return table;
}

inline FillVertex screen_corner(int x, int y, int u = 0, int v = 0)
{
    return FillVertex{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(u),
                      static_cast<int16_t>(v), 0, 0, 0};
}

// A view-space point (16.16) projected the way the draw list does it.
inline FillVertex projected_corner(int32_t x, int32_t y, int32_t z, int u = 0, int v = 0)
{
    const int64_t qx = int64_t{x} * 160 / z;
    const int64_t qy = int64_t{y} * 160 / z;
    return FillVertex{static_cast<int16_t>(160 - qx), static_cast<int16_t>(100 + qy), static_cast<int16_t>(u),
                      static_cast<int16_t>(v), x, y, z};
}

inline FillTriangle triangle_of(const FillVertex& a, const FillVertex& b, const FillVertex& c,
                              const uint8_t* map = spot_light_map)
{
    FillTriangle p;
    p.map = map;
    p.pitch = 256;
    p.vertex[0] = a;
    p.vertex[1] = b;
    p.vertex[2] = c;
    return p;
}

// The draw list's orientation test: negative means drawn.
inline int64_t winding(const FillVertex& a, const FillVertex& b, const FillVertex& c)
{
    return int64_t{c.screen_x - b.screen_x} * (a.screen_y - b.screen_y)
         - int64_t{a.screen_x - b.screen_x} * (c.screen_y - b.screen_y);
}

class RasterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        raster_init();
        raster.clip_x_max = 320;
        raster.clip_y_max = 200;
        raster.projection.centre_x = 160;
        raster.projection.centre_y = 100;
        raster.projection.focal_length = 160;
    }

    uint8_t* draw_buffer() const { return raster.frame_buffers[0]; }
    uint8_t pixel(int x, int y) const { return draw_buffer()[y * raster.screen_width + x]; }

    // The other two buffers sit next to the draw buffer in memory: a write
    // past its ends would land in them.
    bool other_buffers_untouched() const
    {
        for (int b = 1; b < 3; ++b)
            for (size_t i = 0; i < raster.screen_size; ++i)
                if (raster.frame_buffers[b][i] != 0)
                    return false;
        return true;
    }
};
