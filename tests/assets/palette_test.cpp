/*
 * Tests for two things. First, remap_to_palette, which replaces each pixel's index with the target
 * entry whose colour is nearest to the pixel's source colour, by summed squared channel
 * difference, with ties going to the highest index. Second, the background steps,
 * build_demo_palette and then remap_background, which work on the global assets. The fixture fills
 * the global background image and demo palette before each test and empties them afterwards, so no
 * state passes between tests.
 */
#include "assets/palette.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/packed_image.h"
#include "assets/pictures.h"
#include "ramp_palette.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// A target palette of one far-off colour with a few chosen entries.
std::vector<uint8_t> palette_with(std::initializer_list<std::pair<int, Rgb>> entries) {
    // Every entry starts as (63,0,63), far from every test colour, so only the chosen entries
    // compete; with none chosen, all 256 tie and index 255 wins.
    std::vector<uint8_t> palette(768);
    for (int j = 0; j < 256; ++j) {
        palette[3 * j] = 63;
        palette[3 * j + 1] = 0;
        palette[3 * j + 2] = 63;
    }
    for (const auto& [index, rgb] : entries) {
        palette[3 * index] = rgb.r;
        palette[3 * index + 1] = rgb.g;
        palette[3 * index + 2] = rgb.b;
    }
    return palette;
}

// Puts the colour at source index 42 and remaps one pixel holding 42, so the result is the target
// index chosen for that colour.
int remap_one(const std::vector<uint8_t>& target, Rgb source_colour) {
    std::vector<uint8_t> source(768, 0);
    source[3 * 42] = source_colour.r;
    source[3 * 42 + 1] = source_colour.g;
    source[3 * 42 + 2] = source_colour.b;
    uint8_t pixel = 42;
    remap_to_palette(target.data(), source.data(), &pixel, 1);
    return pixel;
}

TEST(RemapToPaletteTest, NearestEntryAndTiesGoToTheHighestIndex) {
    const struct {
        const char* name;
        std::vector<uint8_t> target;
        Rgb source;
        int expected;
    } cases[] = {
        {"identical twins: the later", palette_with({{5, {10, 20, 30}}, {200, {10, 20, 30}}}),
         {10, 20, 30}, 200},
        {"equally near, later is brighter", palette_with({{3, {8, 10, 10}}, {7, {12, 10, 10}}}),
         {10, 10, 10}, 7},
        {"equally near, later is darker", palette_with({{3, {12, 10, 10}}, {7, {8, 10, 10}}}),
         {10, 10, 10}, 7},
        {"nearer earlier entry beats a later one", palette_with({{3, {10, 10, 11}}, {7, {10, 10, 13}}}),
         {10, 10, 10}, 3},
        {"differences below zero count as much as above", palette_with({{4, {1, 1, 1}}, {9, {63, 63, 63}}}),
         {0, 0, 0}, 4},
        {"all three channels count", palette_with({{4, {20, 20, 26}}, {9, {24, 24, 20}}}),
         {20, 20, 20}, 9},  // 36 against 32
        {"every entry alike: the last", palette_with({}), {0, 0, 0}, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, remap_one(c.target, c.source));
    }
}

TEST(RemapToPaletteTest, OntoItselfEachIndexBecomesItsLastTwin) {
    uint8_t palette[768];
    make_ramp_palette(palette);
    std::vector<uint8_t> pixels(256);
    for (int i = 0; i < 256; ++i) pixels[size_t(i)] = uint8_t(i);
    remap_to_palette(palette, palette, pixels.data(), pixels.size());

    const struct {
        int index, expected;
    } samples[] = {{0, 129}, {1, 129}, {128, 129}, {129, 129}, {127, 255}, {255, 255},
                   {2, 3},   {3, 3},   {130, 131}, {124, 126}};
    for (const auto& s : samples) EXPECT_EQ(s.expected, pixels[size_t(s.index)]) << s.index;
    // For all 256 entries, the result must match the colour exactly and no later index may hold
    // that colour, which is the tie rule checked everywhere.
    for (int i = 0; i < 256; ++i) {
        int j = pixels[size_t(i)];
        EXPECT_EQ(0, std::memcmp(palette + 3 * i, palette + 3 * j, 3)) << i << " became " << j;
        for (int later = j + 1; later < 256; ++later)
            EXPECT_NE(0, std::memcmp(palette + 3 * i, palette + 3 * later, 3)) << i << " " << later;
    }
}

TEST(RemapToPaletteTest, OnlyTheGivenCountOfPixelsChanges) {
    uint8_t palette[768];
    make_ramp_palette(palette);
    std::vector<uint8_t> pixels(100, 0);
    remap_to_palette(palette, palette, pixels.data(), 60);
    // Zero is black, which maps to 129; from index 60 on the zeros stay, showing that the count
    // bounds the loop.
    EXPECT_EQ(129, pixels[59]);
    EXPECT_EQ(0, pixels[60]);
    EXPECT_EQ(0, pixels[99]);
}

class BackgroundPaletteTest : public ::testing::Test {
protected:
    uint8_t ramp[768];
    std::vector<uint8_t> original;

    void SetUp() override {
        make_ramp_palette(ramp);
        assets.background_image.assign(background_image_size, 0);
        ImageHeader header = make_image_header(640, 480);
        std::memcpy(assets.background_image.data(), &header, sizeof header);
        // 8-bit components as stored; the low two bits set to show they drop.
        for (int k = 0; k < 768; ++k)
            assets.background_image[image_palette_offset + size_t(k)] = uint8_t(ramp[k] << 2 | 3);
        for (size_t k = image_pixel_offset; k < assets.background_image.size(); ++k)
            assets.background_image[k] = uint8_t(k * 7 % 256);
        // The untouched copy lets the tests check which bytes the steps leave alone.
        original = assets.background_image;
        // The 0xEE fill makes any entry that build_demo_palette fails to write show up in the
        // comparison.
        std::memset(assets.demo_palette, 0xEE, sizeof assets.demo_palette);
    }
    void TearDown() override {
        // Empties the global assets so that no later test sees this picture.
        assets.background_image = std::vector<uint8_t>();
        std::memset(assets.demo_palette, 0, sizeof assets.demo_palette);
    }
};

TEST_F(BackgroundPaletteTest, DemoPaletteIsThePictureShiftedRightByTwo) {
    build_demo_palette();
    // Each stored byte, ramp << 2 | 3, shifted right by two gives the ramp value back exactly.
    EXPECT_EQ(0, std::memcmp(assets.demo_palette, ramp, 768));
    EXPECT_EQ(original, assets.background_image) << "the picture itself is not changed yet";
}

TEST_F(BackgroundPaletteTest, RemapConvertsThePaletteAndOnlyTheFirst64000Pixels) {
    build_demo_palette();
    remap_background();

    const uint8_t* palette = assets.background_image.data() + image_palette_offset;
    EXPECT_EQ(0, std::memcmp(palette, ramp, 768)) << "palette converted to 6 bits in place";
    EXPECT_EQ(0, std::memcmp(assets.background_image.data(), original.data(), image_palette_offset));

    std::vector<uint8_t> twin_map(256);
    for (int i = 0; i < 256; ++i) twin_map[size_t(i)] = uint8_t(i);
    // The converted picture palette and the demo palette are both the ramp, so the expected remap
    // is the ramp remapped onto itself.
    remap_to_palette(ramp, ramp, twin_map.data(), twin_map.size());

    const uint8_t* pixels = assets.background_image.data() + image_pixel_offset;
    const uint8_t* before = original.data() + image_pixel_offset;
    size_t changed_late = 0;
    for (size_t k = 0; k < 640 * 480; ++k) {
        if (k < 64000)
            ASSERT_EQ(twin_map[before[k]], pixels[k]) << k;
        else
            changed_late += pixels[k] != before[k];
    }
    EXPECT_EQ(0u, changed_late);

    // Black at index 0 in the last remapped pixel and the first kept one.
    assets.background_image = original;
    // Black at 63999 becomes 129, while black at 64000 stays 0, which pins the boundary to that
    // exact pixel.
    assets.background_image[image_pixel_offset + 63999] = 0;
    assets.background_image[image_pixel_offset + 64000] = 0;
    remap_background();
    EXPECT_EQ(129, assets.background_image[image_pixel_offset + 63999]);
    EXPECT_EQ(0, assets.background_image[image_pixel_offset + 64000]);
}

TEST_F(BackgroundPaletteTest, AShortPictureIsNotOverrun) {
    // A block of exactly this length, so the sanitizer sees any overrun.
    assets.background_image = std::vector<uint8_t>(original.begin(), original.begin() + image_pixel_offset + 1000);
    assets.background_image[image_pixel_offset + 999] = 0;
    build_demo_palette();
    remap_background();
    // The last of the 1000 pixels is still remapped, so the work is cut short at the end of the
    // block rather than skipped.
    EXPECT_EQ(129, assets.background_image[image_pixel_offset + 999]);
}

}  // namespace
