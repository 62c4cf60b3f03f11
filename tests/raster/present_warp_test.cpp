// Every path of the warped copy against its definition, screen (x, y) =
// source[rows[y] + columns[x]], on the ripple's own tables, on random
// tables and on the extremes.  The source is a heap block of exactly 64000
// bytes, so a vector path that reads past it is caught by AddressSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "raster/present_warp.h"
#include "raster/raster_state.h"
#include "scene/waves.h"

namespace {

struct Tables {
    std::string name;
    std::vector<int32_t> columns = std::vector<int32_t>(320);
    std::vector<int32_t> rows = std::vector<int32_t>(200);
};

std::vector<uint8_t> random_source(std::mt19937& random)
{
    std::vector<uint8_t> source(64000);
    for (uint8_t& byte : source)
        byte = static_cast<uint8_t>(random());
    return source;
}

std::vector<uint8_t> by_definition(const std::vector<uint8_t>& source, const Tables& t)
{
    std::vector<uint8_t> screen(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            screen[y * 320 + x] = source[t.rows[y] + t.columns[x]];
    return screen;
}

// Runs every path this CPU has on `t`; each must give the definition's bytes.
void expect_every_path_matches(const std::vector<uint8_t>& source, const Tables& t)
{
    const std::vector<uint8_t> expected = by_definition(source, t);
    for (WarpPath path : all_warp_paths) {
        if (!warp_path_supported(path))
            continue;
        SCOPED_TRACE(warp_path_name(path));
        std::vector<uint8_t> screen(64000, 0xEE);
        warp_copy(path, source.data(), t.columns.data(), t.rows.data(), screen.data());
        for (int i = 0; i < 64000; ++i)
            ASSERT_EQ(screen[i], expected[i]) << t.name << ": x " << i % 320 << ", y " << i / 320;
    }
}

TEST(WarpCopy, ThePlainPathAndTheBestPathAreAlwaysThere)
{
    EXPECT_TRUE(warp_path_supported(WarpPath::plain));
    EXPECT_TRUE(warp_path_supported(best_warp_path()));
    // Which paths the rest of this file could test here.
    std::string tested;
    for (WarpPath path : all_warp_paths)
        if (warp_path_supported(path))
            tested += std::string(" ") + warp_path_name(path);
    RecordProperty("warp_paths", tested);
}

TEST(WarpCopy, RippleTablesOfManyTimesAndCameraPlaces)
{
    std::mt19937 random(14);
    const std::vector<uint8_t> source = random_source(random);
    // Times and camera quotients as the demo reaches them, and far beyond.
    std::uniform_int_distribution<int32_t> time(0, 715827882);
    std::uniform_int_distribution<int32_t> camera(-200, 200);
    for (int n = 0; n < 60; ++n) {
        Tables t;
        const int32_t tick = n < 20 ? n * 3 : time(random);
        const int32_t cx = camera(random);
        const int32_t cy = camera(random);
        t.name = "t " + std::to_string(tick) + " cx " + std::to_string(cx) + " cy " + std::to_string(cy);
        for (int x = 0; x < 320; ++x)
            t.columns[x] = wave_column_entry(x, cx, tick);
        for (int y = 0; y < 200; ++y)
            t.rows[y] = wave_row_entry(y, cy, tick);
        expect_every_path_matches(source, t);
    }
}

TEST(WarpCopy, RandomTablesAnywhereInTheBuffer)
{
    std::mt19937 random(1997);
    const std::vector<uint8_t> source = random_source(random);
    std::uniform_int_distribution<int32_t> column(0, 319);
    std::uniform_int_distribution<int32_t> row(0, 199);
    std::uniform_int_distribution<int32_t> step(0, 2);
    for (int n = 0; n < 40; ++n) {
        Tables t;
        // Even cases: columns anywhere (groups too wide for any window).
        // Odd cases: a walk with the ripple's steps of 0 to 2 bytes.
        t.name = "random " + std::to_string(n);
        int32_t walk = column(random) / 4;
        for (int x = 0; x < 320; ++x) {
            walk = std::min(319, walk + step(random));
            t.columns[x] = n % 2 == 0 ? column(random) : walk;
        }
        for (int y = 0; y < 200; ++y)
            t.rows[y] = 320 * (n % 4 == 1 ? y : row(random));
        expect_every_path_matches(source, t);
    }
}

TEST(WarpCopy, ExtremeOffsets)
{
    struct Case {
        const char* name;
        int32_t (*column)(int x);
        int32_t (*row)(int y);
    };
    const Case cases[] = {
        {"identity", [](int x) { return x; }, [](int y) { return 320 * y; }},
        {"column 0, row 0 everywhere", [](int) { return 0; }, [](int) { return 0; }},
        {"column 319, row 199 everywhere: the last source byte", [](int) { return 319; }, [](int) { return 63680; }},
        {"column 0 and row 199, the last row's first byte", [](int) { return 0; }, [](int) { return 63680; }},
        {"column 319 and row 0", [](int) { return 319; }, [](int) { return 0; }},
        {"columns and rows reversed", [](int x) { return 319 - x; }, [](int y) { return 320 * (199 - y); }},
        {"bottom rows reach the last byte", [](int x) { return x; }, [](int y) { return 320 * (y / 2 + 100); }},
        // Steps of 2: a 16-column group spans 31 bytes, 64 columns 127.
        {"steps of two, the widest a window holds", [](int x) { return x * 2 % 320; },
         [](int y) { return 320 * y; }},
        // Steps of 3 then of 1: groups too wide and groups that fit, mixed.
        {"steps of three", [](int x) { return x < 106 ? x * 3 : x - 1; }, [](int y) { return 320 * (199 - y / 3); }},
        // A row offset below 0 with columns that make up for it.
        {"negative row offsets", [](int x) { return x + 100; }, [](int y) { return 320 * y - 100; }},
        {"row offsets past the last row", [](int x) { return x - 319; }, [](int y) { return 320 * y + 319; }},
        {"one column jumps to the far end", [](int x) { return x == 17 ? 319 : x / 2; },
         [](int y) { return 320 * (y % 7); }},
        {"every row the same", [](int x) { return x / 3; }, [](int) { return 320 * 57; }},
    };
    std::mt19937 random(320);
    const std::vector<uint8_t> source = random_source(random);
    for (const Case& c : cases) {
        Tables t;
        t.name = c.name;
        for (int x = 0; x < 320; ++x)
            t.columns[x] = c.column(x);
        for (int y = 0; y < 200; ++y)
            t.rows[y] = c.row(y);
        expect_every_path_matches(source, t);
    }
}



// At detail K the screen is 320K x 200K and so is the source: every path
// on the ripple's tables at K, and on the extremes of the larger buffer,
// against the definition.  The source is exactly screen_size bytes.
TEST(WarpCopy, EveryDetailOnItsOwnRipple)
{
    std::mt19937 random(8);
    std::uniform_int_distribution<int32_t> time(0, 715827882);
    for (int k : {2, 3, 5, 8}) {
        raster_init(k);
        const int width = raster.screen_width;
        const int height = raster.screen_height;
        std::vector<uint8_t> source(raster.screen_size);
        for (uint8_t& byte : source)
            byte = static_cast<uint8_t>(random());
        std::uniform_int_distribution<int32_t> camera(-160 * k, 160 * k);
        for (int n = 0; n < 8; ++n) {
            const int32_t tick = n < 3 ? n : time(random);
            const int32_t cx = camera(random);
            const int32_t cy = camera(random) * 7 / 8;
            std::vector<int32_t> columns(width);
            std::vector<int32_t> rows(height);
            for (int x = 0; x < width; ++x)
                columns[x] = n == 7 ? width - 1 : wave_column_entry(x, cx, tick, k);
            for (int y = 0; y < height; ++y)
                rows[y] = n == 7 ? (height - 1) * width : wave_row_entry(y, cy, tick, k);
            for (WarpPath path : all_warp_paths) {
                if (!warp_path_supported(path))
                    continue;
                SCOPED_TRACE(warp_path_name(path));
                std::vector<uint8_t> screen(raster.screen_size, 0xEE);
                warp_copy(path, source.data(), columns.data(), rows.data(), screen.data());
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        ASSERT_EQ(screen[static_cast<size_t>(y) * width + x], source[rows[y] + columns[x]])
                            << "detail " << k << ", case " << n << ": x " << x << ", y " << y;
            }
        }
    }
    raster_init();
}

}  // namespace
