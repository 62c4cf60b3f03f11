// The two pictures the program carries: their layout, palette, pixels, and
// that the picture maker still makes exactly the committed blobs, those of
// the sharper details too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "assets/packed_image.h"
#include "assets/pictures.h"
#include "data/embedded_data.h"
#include "test_files.h"

namespace {

struct Picture {
    const char* name;
    std::span<const uint8_t> (*blob)();
    size_t size;
    int width;
    int height;
};

const Picture pictures[] = {
    {"background", embedded_background_pak, background_image_size, background_width, background_height},
    {"font", embedded_font_pak, font_image_size, font_width, font_height},
};

std::vector<uint8_t> unpack(const Picture& picture) {
    std::span<const uint8_t> blob = picture.blob();
    std::vector<uint8_t> image;
    UnpackResult result = unpack_image(PackedImage{blob.data(), blob.size()}, picture.size, image);
    EXPECT_EQ(result, UnpackResult::ok) << picture.name << ": " << unpack_result_text(result);
    return image;
}

const std::vector<uint8_t>& background() {
    static const std::vector<uint8_t> image = unpack(pictures[0]);
    return image;
}

const std::vector<uint8_t>& font() {
    static const std::vector<uint8_t> image = unpack(pictures[1]);
    return image;
}

uint8_t component(const std::vector<uint8_t>& image, int entry, int channel) {
    return image[image_palette_offset + entry * 3 + channel];
}

// ---- layout ------------------------------------------------------------

TEST(PictureLayout, BlobsUnpackToHeaderPaletteAndPixels) {
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.name);
        std::vector<uint8_t> image = unpack(picture);
        ASSERT_EQ(image.size(), picture.size);
        EXPECT_EQ(picture.size, image_pixel_offset + size_t(picture.width) * picture.height);
        EXPECT_EQ(0, std::memcmp(image.data(), "BytePerPixel", 12));
        EXPECT_EQ(image[12] * 256 + image[13], picture.width) << "width is big-endian";
        EXPECT_EQ(image[14] * 256 + image[15], picture.height) << "height is big-endian";
        EXPECT_EQ(image[16] | image[17] | image[18] | image[19], 0) << "reserved bytes";
    }
}

// ---- palette -----------------------------------------------------------

TEST(PicturePalette, BothPicturesCarryTheSamePalette) {
    ASSERT_EQ(background().size(), background_image_size);
    ASSERT_EQ(font().size(), font_image_size);
    EXPECT_TRUE(std::equal(background().begin() + image_palette_offset, background().begin() + image_pixel_offset,
                           font().begin() + image_palette_offset));
}

TEST(PicturePalette, ValuesAreSixBitLevelsScaledByFour) {
    ASSERT_EQ(background().size(), background_image_size);
    for (int k = 0; k < 768; ++k) EXPECT_EQ(background()[image_palette_offset + k] % 4, 0) << "byte " << k;
}

struct Ramp {
    const char* name;
    int first;
    bool red_leads;  // red above green and blue (fish) or below them (water)
};

TEST(PicturePalette, TwoRampsFromBlackToWhite) {
    ASSERT_EQ(background().size(), background_image_size);
    const std::vector<uint8_t>& image = background();
    for (Ramp ramp : {Ramp{"cyan", 0, false}, Ramp{"red", 128, true}}) {
        SCOPED_TRACE(ramp.name);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(component(image, ramp.first, c), 0) << "starts black";
            EXPECT_EQ(component(image, ramp.first + 127, c), 252) << "ends white";
        }
        for (int i = ramp.first; i < ramp.first + 128; ++i) {
            uint8_t r = component(image, i, 0), g = component(image, i, 1), b = component(image, i, 2);
            EXPECT_EQ(g, b) << "entry " << i;
            if (ramp.red_leads)
                EXPECT_GE(r, g) << "entry " << i;
            else
                EXPECT_LE(r, g) << "entry " << i;
            if (i > ramp.first) {
                for (int c = 0; c < 3; ++c)
                    EXPECT_GE(component(image, i, c), component(image, i - 1, c)) << "entry " << i << " channel " << c;
            }
        }
    }
}

// The start-up remap sends a background pixel to the highest entry of the
// same colour, so a water colour repeated in the fish ramp would turn those
// background pixels into fish colours.  Only black and white may be shared.
TEST(PicturePalette, RampsShareOnlyBlackAndWhite) {
    ASSERT_EQ(background().size(), background_image_size);
    const std::vector<uint8_t>& image = background();
    for (int i = 1; i < 127; ++i)
        for (int j = 129; j < 255; ++j)
            EXPECT_FALSE(component(image, i, 0) == component(image, j, 0) &&
                         component(image, i, 1) == component(image, j, 1))
                << "entries " << i << " and " << j;
}

// Smooth ramps: no jump bigger than two 6-bit steps between neighbours.
TEST(PicturePalette, RampsHaveNoJumps) {
    ASSERT_EQ(background().size(), background_image_size);
    for (int i = 1; i < 256; ++i) {
        if (i == 128) continue;
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(component(background(), i, c) - component(background(), i - 1, c), 8)
                << "entry " << i << " channel " << c;
    }
}

// The fish glows red: the shade rule lands the brightest fish pixels over
// the background on entries up to about 246, and none of those may show
// near white (shown green 200 or more, the 6-bit value widened to 8 bits).
TEST(PicturePalette, FishRampStaysRedBelowItsLastEntries) {
    ASSERT_EQ(background().size(), background_image_size);
    for (int i = 128; i <= 246; ++i) {
        int green = component(background(), i, 1) >> 2;
        EXPECT_LT((green << 2) | (green >> 4), 200) << "entry " << i;
    }
}

// ---- background ----------------------------------------------------------

const uint8_t* background_pixels() { return background().data() + image_pixel_offset; }

TEST(Background, UsesOnlyTheCyanRamp) {
    ASSERT_EQ(background().size(), background_image_size);
    const uint8_t* pixels = background_pixels();
    for (int i = 0; i < background_width * background_height; ++i)
        ASSERT_LT(pixels[i], 128) << "pixel " << i % background_width << "," << i / background_width;
}

// The fish is blended with what lies under it and nearly vanishes over
// black or white: every window the camera can show stays mostly mid-range.
TEST(Background, EveryViewStaysInTheMiddleRange) {
    ASSERT_EQ(background().size(), background_image_size);
    const uint8_t* pixels = background_pixels();
    for (int top = 0; top <= 280; top += 40) {
        for (int left = 0; left <= 320; left += 40) {
            int mid = 0;
            for (int y = top; y < top + 200; ++y)
                for (int x = left; x < left + 320; ++x) mid += pixels[y * background_width + x] >= 20 && pixels[y * background_width + x] <= 112;
            EXPECT_GE(mid, 64000 * 9 / 10) << "window at column " << left << ", row " << top;
        }
    }
}

// No flat patches: every 16x16 block is dithered or textured.
TEST(Background, NoFlatBlocks) {
    ASSERT_EQ(background().size(), background_image_size);
    const uint8_t* pixels = background_pixels();
    for (int by = 0; by < background_height; by += 16) {
        for (int bx = 0; bx < background_width; bx += 16) {
            std::set<uint8_t> levels;
            for (int y = by; y < by + 16; ++y)
                for (int x = bx; x < bx + 16; ++x) levels.insert(pixels[y * background_width + x]);
            EXPECT_GE(levels.size(), 4u) << "block at " << bx << "," << by;
        }
    }
}

// The brightness v that the shade rule sees under the fish: mostly low, so
// that lit fish stay below white and dark water shows through in the
// fish's colour.  v = 1 - (1 - 0.75 R/63)(1 - 0.75 G/63)(1 - 0.75 B/63).
TEST(Background, ShadeRuleSeesDeepWater) {
    ASSERT_EQ(background().size(), background_image_size);
    double brightness[128];
    for (int i = 0; i < 128; ++i) {
        double v = 0.0;
        for (int c = 0; c < 3; ++c) v += (component(background(), i, c) >> 2) / 63.0 * 0.75 * (1.0 - v);
        brightness[i] = v;
    }
    const uint8_t* pixels = background_pixels();
    double sum = 0.0;
    int deep = 0;
    for (int i = 0; i < background_width * background_height; ++i) {
        sum += brightness[pixels[i]];
        deep += brightness[pixels[i]] <= 0.5;
    }
    double mean = sum / (background_width * background_height);
    EXPECT_GE(mean, 0.2);
    EXPECT_LE(mean, 0.45);
    EXPECT_GE(deep, background_width * background_height * 3 / 4) << "pixels at v 0.5 or below";
}

// ---- font sheet ------------------------------------------------------------

const uint8_t* glyph(int code) {
    int g = code - 32;
    return font().data() + image_pixel_offset + (g / 20) * 24 * font_width + (g % 20) * 16;
}

TEST(FontSheet, BlankCellIsEmpty) {
    ASSERT_EQ(font().size(), font_image_size);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(glyph(' ')[y * font_width + x], 0) << x << "," << y;
}

// The title turns ink p into 127 - p and skips 0: 127 would vanish and
// anything above it would wrap.
TEST(FontSheet, PrintableGlyphsHaveInkAndStayBelow127) {
    ASSERT_EQ(font().size(), font_image_size);
    for (int code = 33; code <= 126; ++code) {
        SCOPED_TRACE(std::string("character ") + char(code));
        int inked = 0;
        int brightest = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 16; ++x) {
                uint8_t p = glyph(code)[y * font_width + x];
                EXPECT_LE(p, 126) << x << "," << y;
                inked += p != 0;
                brightest = std::max<int>(brightest, p);
            }
        EXPECT_GE(inked, 4);
        EXPECT_GE(brightest, 100) << "strokes reach full ink in their middle";
    }
}

// The title fades a pixel in by adding its fade level to 127 - ink: ink
// values close together cross each step together, so a letter fades as a
// whole instead of its rim first.
TEST(FontSheet, InkIsNearlyEven) {
    ASSERT_EQ(font().size(), font_image_size);
    for (int code = 33; code <= 126; ++code)
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 16; ++x) {
                uint8_t p = glyph(code)[y * font_width + x];
                if (p != 0) {
                    EXPECT_GE(p, 110) << char(code) << " at " << x << "," << y;
                }
            }
}

// Glyphs sit evenly in their cells: between neighbouring letters of the
// title's words the blank columns vary by at most 4.
TEST(FontSheet, LettersOfTheTitleAreEvenlySpaced) {
    ASSERT_EQ(font().size(), font_image_size);
    auto ink_column = [](char c, bool rightmost) {
        int found = -1;
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 24; ++y)
                if (glyph(c)[y * font_width + x] != 0) {
                    if (rightmost || found < 0) found = x;
                    break;
                }
        return found;
    };
    int smallest = 16, largest = 0;
    for (std::string word : {"ORVA", "KESTO", "LIRU", "present", "you", "the", "first", "demo", "they", "made",
                             "together", "on", "PC", "What", "more", "boring", "than", "TALU", "VERN"})
        for (size_t i = 0; i + 1 < word.size(); ++i) {
            int gap = 16 + ink_column(word[i + 1], false) - ink_column(word[i], true) - 1;
            smallest = std::min(smallest, gap);
            largest = std::max(largest, gap);
        }
    EXPECT_GE(smallest, 1) << "letters touch";
    EXPECT_LE(largest - smallest, 4) << "gaps from " << smallest << " to " << largest << " columns";
}

// Letters sit on a common baseline: no ink below it in "A" to "Z" except
// the tail of "Q" and "J", and every descender ("g", "p") goes below it.
TEST(FontSheet, LettersShareABaseline) {
    ASSERT_EQ(font().size(), font_image_size);
    auto lowest_ink_row = [](int code) {
        int lowest = -1;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 16; ++x)
                if (glyph(code)[y * font_width + x] > 40) lowest = y;
        return lowest;
    };
    int baseline = lowest_ink_row('H');
    for (char c : std::string("ABCDEFGHIKLMNOPRSTUVWXYZabcdehiklmnorstuvwxz"))
        EXPECT_NEAR(lowest_ink_row(c), baseline, 1) << c;
    for (char c : std::string("gjpqy")) EXPECT_GT(lowest_ink_row(c), baseline + 2) << c;
}

// ---- the maker ---------------------------------------------------------------

#ifdef TALUVERN_MAKE_PICTURES
TEST(PictureMaker, RemakesTheCommittedBlobs) {
    TemporaryDirectory scratch;
    const std::filesystem::path& dir = scratch.path;
    std::string command = std::string("\"") + TALUVERN_MAKE_PICTURES + "\" \"" + dir.string() + "\" > /dev/null";
    int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << command;
    if (status == 0) {
        for (const char* name :
             {"background.pak", "font.pak", "icons/taluvern_16.png", "icons/taluvern_24.png", "icons/taluvern_32.png",
              "icons/taluvern_48.png", "icons/taluvern_64.png", "icons/taluvern_128.png", "icons/taluvern_256.png",
              "detail/background_2.pak", "detail/background_3.pak", "detail/background_4.pak", "detail/font_2.pak",
              "detail/font_3.pak", "detail/font_4.pak", "detail/font_5.pak", "detail/font_6.pak", "detail/font_7.pak",
              "detail/font_8.pak"}) {
            std::vector<uint8_t> made = read_file(dir / name);
            std::vector<uint8_t> committed = read_file(std::filesystem::path(TALUVERN_SOURCE_DIR) / "data" / name);
            EXPECT_FALSE(made.empty()) << name;
            EXPECT_TRUE(made == committed) << name << " differs from the committed file: remake it with "
                                                     "the remake_pictures target and commit it";
        }
    }
}
#endif

}  // namespace
