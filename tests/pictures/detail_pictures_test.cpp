// The pictures at the sharper details: their layout and levels, that a
// detail reduced to 1x is the 1x picture within what painting at another
// size explains, that the detail is real (drawn at the finer step, not blocks
// of the 1x picture), and what happens without the art.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "assets/detail_pictures.h"
#include "assets/packed_image.h"
#include "assets/pictures.h"
#include "data/detail_data.h"
#include "data/embedded_data.h"

namespace {

std::vector<uint8_t> unpack_embedded(std::span<const uint8_t> blob, size_t size) {
    std::vector<uint8_t> image;
    EXPECT_EQ(unpack_image(PackedImage{blob.data(), blob.size()}, size, image), UnpackResult::ok);
    return image;
}

const std::vector<uint8_t>& background_1x() {
    static const std::vector<uint8_t> image = unpack_embedded(embedded_background_pak(), background_image_size);
    return image;
}

const std::vector<uint8_t>& font_1x() {
    static const std::vector<uint8_t> image = unpack_embedded(embedded_font_pak(), font_image_size);
    return image;
}

const DetailArtSource embedded_art{embedded_detail_background_pak, embedded_detail_font_pak};

struct Pictures {
    std::vector<uint8_t> background;
    std::vector<uint8_t> font;
};

// The pictures at each detail, made once from the linked-in art.
const Pictures& at(int detail) {
    static Pictures made[max_detail + 1];
    static bool tried[max_detail + 1] = {};
    if (!tried[detail]) {
        tried[detail] = true;
        set_detail_art_source(embedded_art);
        EXPECT_TRUE(make_detail_pictures(detail, background_1x(), font_1x(), made[detail].background,
                                         made[detail].font))
            << "detail " << detail;
    }
    return made[detail];
}

// A picture's pixels as a plane.
struct Plane {
    const uint8_t* pixels;
    int width;
    int height;
    int at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Plane background_plane(const std::vector<uint8_t>& image, int detail) {
    return {image.data() + image_pixel_offset, background_width * detail, background_height * detail};
}

Plane font_plane(const std::vector<uint8_t>& image, int detail) {
    return {image.data() + image_pixel_offset, font_width * detail, font_height * detail};
}

// ---- layout and levels ----------------------------------------------------

TEST(DetailPictures, DetailOneIsTheOriginalByteForByte) {
    EXPECT_TRUE(at(1).background == background_1x());
    EXPECT_TRUE(at(1).font == font_1x());
}

TEST(DetailPictures, SizeHeaderAndPaletteAtEveryDetail) {
    for (int detail = 2; detail <= max_detail; ++detail) {
        SCOPED_TRACE("detail " + std::to_string(detail));
        const Pictures& pictures = at(detail);
        struct Case {
            const std::vector<uint8_t>& image;
            const std::vector<uint8_t>& original;
            size_t size;
            int width;
            int height;
        };
        for (const Case& c : {Case{pictures.background, background_1x(), detail_background_image_size(detail),
                                   640 * detail, 480 * detail},
                              Case{pictures.font, font_1x(), detail_font_image_size(detail), 320 * detail,
                                   120 * detail}}) {
            ASSERT_EQ(c.image.size(), c.size);
            EXPECT_EQ(c.size, image_pixel_offset + size_t(c.width) * size_t(c.height));
            EXPECT_EQ(0, std::memcmp(c.image.data(), "BytePerPixel", 12));
            EXPECT_EQ(c.image[12] * 256 + c.image[13], c.width);
            EXPECT_EQ(c.image[14] * 256 + c.image[15], c.height);
            EXPECT_TRUE(std::equal(c.image.begin() + image_palette_offset, c.image.begin() + image_pixel_offset,
                                   c.original.begin() + image_palette_offset))
                << "the 1x palette";
        }
    }
}

// The background keeps to the cyan ramp; the font's ink stays in the nearly
// even band of the 1x sheet (110..126), 0 being transparent, so a letter
// still fades as a whole and nothing wraps past 127.
TEST(DetailPictures, LevelsStayInTheirRamps) {
    for (int detail = 2; detail <= max_detail; ++detail) {
        SCOPED_TRACE("detail " + std::to_string(detail));
        const Pictures& pictures = at(detail);
        ASSERT_EQ(pictures.background.size(), detail_background_image_size(detail));
        ASSERT_EQ(pictures.font.size(), detail_font_image_size(detail));
        EXPECT_LT(*std::max_element(pictures.background.begin() + image_pixel_offset, pictures.background.end()), 128);
        size_t inked = 0;
        for (auto p = pictures.font.begin() + image_pixel_offset; p != pictures.font.end(); ++p) {
            if (*p == 0) continue;
            ++inked;
            ASSERT_GE(*p, 110);
            ASSERT_LE(*p, 126);
        }
        EXPECT_GT(inked, size_t(detail * detail) * 4000) << "the glyphs have ink";
    }
}

// ---- the same picture, finer ------------------------------------------------

struct Difference {
    double mean;
    double max;
};

// Each K x K block of `fine` averaged, against the 1x pixel; value() maps a
// pixel to what is compared (its level, or whether it is inked).
template <typename Value>
Difference reduced_difference(Plane fine, Plane original, int detail, Value value) {
    double sum = 0.0, largest = 0.0;
    for (int y = 0; y < original.height; ++y)
        for (int x = 0; x < original.width; ++x) {
            double block = 0.0;
            for (int dy = 0; dy < detail; ++dy)
                for (int dx = 0; dx < detail; ++dx) block += value(fine.at(x * detail + dx, y * detail + dy));
            double d = std::fabs(block / (detail * detail) - value(original.at(x, y)));
            sum += d;
            largest = std::max(largest, d);
        }
    return {sum / (double(original.width) * original.height), largest};
}

// Painting at another size moves where a dithered pixel lands and how much
// of a thin edge a pixel covers, nothing more: over the whole picture the
// reduced levels are within 0.75 of the 1x levels on average (the dither
// alone puts a 1x pixel about half a level from its light; the painted
// details measure 0.48 to 0.50), and no pixel is more than 28 levels off (a
// 1x pixel on a blade or bubble rim about a pixel wide, which the 1x painting
// covers by whatever share of it falls on its one sample; measured 19 to 20).
TEST(DetailBackground, ReducedToOneXIsTheOneXPicture) {
    const Plane original = background_plane(background_1x(), 1);
    for (int detail = 2; detail <= max_detail; ++detail) {
        SCOPED_TRACE("detail " + std::to_string(detail));
        ASSERT_EQ(at(detail).background.size(), detail_background_image_size(detail));
        Difference d = reduced_difference(background_plane(at(detail).background, detail), original, detail,
                                          [](int p) { return double(p); });
        std::printf("background at %d reduced: mean %.3f, max %.1f levels\n", detail, d.mean, d.max);
        EXPECT_LE(d.mean, 0.75);
        EXPECT_LE(d.max, 28.0);
    }
}

// For the font what counts is where the ink is: the share of a block that is
// inked against whether the 1x pixel is.  Within 0.06 on average over the
// sheet (measured 0.038 to 0.046), and no pixel further off than 0.85 (a 1x
// rim pixel whose coverage sits at the inking threshold; measured up to
// 0.78).
TEST(DetailFont, ReducedToOneXHasTheInkOfTheOneXSheet) {
    const Plane original = font_plane(font_1x(), 1);
    for (int detail = 2; detail <= max_detail; ++detail) {
        SCOPED_TRACE("detail " + std::to_string(detail));
        ASSERT_EQ(at(detail).font.size(), detail_font_image_size(detail));
        Difference d = reduced_difference(font_plane(at(detail).font, detail), original, detail,
                                          [](int p) { return p != 0 ? 1.0 : 0.0; });
        std::printf("font at %d reduced: mean %.4f, max %.3f inked share\n", detail, d.mean, d.max);
        EXPECT_LE(d.mean, 0.06);
        EXPECT_LE(d.max, 0.85);
    }
}

// ---- real detail ------------------------------------------------------------

// A block enlargement of the 1x picture has every K x K block of one level
// and no difference between neighbours inside a block.  The painted details
// vary inside at least three blocks in four (2x2 blocks: 0.82 measured, 0.99
// at 4) by half a level or more between neighbours on average (0.64 to 0.84);
// the smooth enlargements above 4 still vary inside half the blocks, by a
// fifth of a level (0.27 to 0.40).
TEST(DetailBackground, VariesInsideEveryBlock) {
    for (int detail = 2; detail <= max_detail; ++detail) {
        SCOPED_TRACE("detail " + std::to_string(detail));
        ASSERT_EQ(at(detail).background.size(), detail_background_image_size(detail));
        const Plane fine = background_plane(at(detail).background, detail);
        size_t uneven = 0, blocks = 0;
        double inside = 0.0;
        size_t pairs = 0;
        for (int by = 0; by < fine.height; by += detail)
            for (int bx = 0; bx < fine.width; bx += detail) {
                int low = 255, high = 0;
                for (int y = by; y < by + detail; ++y)
                    for (int x = bx; x < bx + detail; ++x) {
                        low = std::min(low, fine.at(x, y));
                        high = std::max(high, fine.at(x, y));
                        if (x + 1 < bx + detail) {
                            inside += std::abs(fine.at(x + 1, y) - fine.at(x, y));
                            ++pairs;
                        }
                    }
                uneven += low != high;
                ++blocks;
            }
        std::printf("background at %d: %.3f of blocks uneven, %.3f levels between neighbours in a block\n", detail,
                    double(uneven) / double(blocks), inside / double(pairs));
        EXPECT_GE(double(uneven) / double(blocks), detail <= painted_detail_limit ? 0.75 : 0.5);
        EXPECT_GE(inside / double(pairs), detail <= painted_detail_limit ? 0.5 : 0.2);
    }
}

// Glyph edges stand at the finer step: along each row the first inked pixel
// after a transparent one falls anywhere in a K-wide block, not only at the
// block's start as in a block enlargement.
TEST(DetailFont, GlyphEdgesAtTheFinerStep) {
    for (int detail = 2; detail <= max_detail; ++detail) {
        SCOPED_TRACE("detail " + std::to_string(detail));
        ASSERT_EQ(at(detail).font.size(), detail_font_image_size(detail));
        const Plane fine = font_plane(at(detail).font, detail);
        size_t edges = 0, inside_block = 0;
        for (int y = 0; y < fine.height; ++y)
            for (int x = 1; x < fine.width; ++x)
                if (fine.at(x - 1, y) == 0 && fine.at(x, y) != 0) {
                    ++edges;
                    inside_block += x % detail != 0;
                }
        ASSERT_GT(edges, 0u);
        double share = double(inside_block) / double(edges);
        std::printf("font at %d: %.3f of left edges inside a block\n", detail, share);
        // Evenly spread edges would give (K - 1) / K.
        EXPECT_GE(share, 0.5 * (detail - 1) / detail);
    }
}

// Above the painted details the background is a smooth enlargement of the
// painting at 4: each pixel lies between the levels of the painting's pixels
// around its centre, and the picture reduced back to 4 is that painting
// within a level on average.
TEST(DetailBackground, AboveFourIsASmoothEnlargementOfFour) {
    const Plane four = background_plane(at(painted_detail_limit).background, painted_detail_limit);
    ASSERT_EQ(at(painted_detail_limit).background.size(), detail_background_image_size(painted_detail_limit));
    for (int detail = painted_detail_limit + 1; detail <= max_detail; ++detail) {
        SCOPED_TRACE("detail " + std::to_string(detail));
        ASSERT_EQ(at(detail).background.size(), detail_background_image_size(detail));
        const Plane fine = background_plane(at(detail).background, detail);
        for (int y = 0; y < fine.height; y += 7)
            for (int x = 0; x < fine.width; x += 5) {
                double cx = (x + 0.5) * painted_detail_limit / detail - 0.5;
                double cy = (y + 0.5) * painted_detail_limit / detail - 0.5;
                int x0 = std::clamp(int(std::floor(cx)), 0, four.width - 1);
                int y0 = std::clamp(int(std::floor(cy)), 0, four.height - 1);
                int x1 = std::min(x0 + 1, four.width - 1), y1 = std::min(y0 + 1, four.height - 1);
                int lo = std::min({four.at(x0, y0), four.at(x1, y0), four.at(x0, y1), four.at(x1, y1)});
                int hi = std::max({four.at(x0, y0), four.at(x1, y0), four.at(x0, y1), four.at(x1, y1)});
                ASSERT_GE(fine.at(x, y), lo) << x << "," << y;
                ASSERT_LE(fine.at(x, y), hi) << x << "," << y;
            }
        if (detail % painted_detail_limit == 0) {
            const int step = detail / painted_detail_limit;
            double sum = 0.0;
            for (int y = 0; y < four.height; ++y)
                for (int x = 0; x < four.width; ++x) {
                    int block = 0;
                    for (int dy = 0; dy < step; ++dy)
                        for (int dx = 0; dx < step; ++dx) block += fine.at(x * step + dx, y * step + dy);
                    sum += std::fabs(double(block) / (step * step) - four.at(x, y));
                }
            EXPECT_LE(sum / (double(four.width) * four.height), 1.0);
        }
    }
}

// ---- without the art ----------------------------------------------------------

std::span<const uint8_t> no_blob(int) { return {}; }
std::span<const uint8_t> background_of_two(int) { return embedded_detail_background_pak(2); }
std::span<const uint8_t> truncated_font(int detail) { return embedded_detail_font_pak(detail).first(100); }
// A blob of the right size whose palette is not the 1x pictures'.
std::span<const uint8_t> repainted_font(int detail) {
    static std::vector<uint8_t> blob;
    std::vector<uint8_t> image;
    std::span<const uint8_t> real = embedded_detail_font_pak(detail);
    unpack_image(PackedImage{real.data(), real.size()}, detail_font_image_size(detail), image);
    if (!image.empty()) image[image_palette_offset + 3] ^= 4;
    blob = pack_image(image.data(), image.size());
    return blob;
}

// The page has no art for a detail until it fetched its files; a bad or
// missing file, or a blob of another detail, gives no pictures, never a
// wrong one.
TEST(DetailPictures, WithoutItsArtADetailGivesNoPictures) {
    struct Case {
        const char* name;
        DetailArtSource source;
        int detail;
    };
    const Case cases[] = {
        {"no source", DetailArtSource{}, 2},
        {"empty blobs", DetailArtSource{no_blob, no_blob}, 2},
        {"no background", DetailArtSource{no_blob, embedded_detail_font_pak}, 3},
        {"no font", DetailArtSource{embedded_detail_background_pak, no_blob}, 6},
        {"background of another detail", DetailArtSource{background_of_two, embedded_detail_font_pak}, 3},
        {"truncated font", DetailArtSource{embedded_detail_background_pak, truncated_font}, 2},
        {"another palette", DetailArtSource{embedded_detail_background_pak, repainted_font}, 2},
        {"detail 0", embedded_art, 0},
        {"detail 9", embedded_art, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_detail_art_source(c.source);
        std::vector<uint8_t> background{1, 2, 3}, font{4, 5};
        EXPECT_FALSE(make_detail_pictures(c.detail, background_1x(), font_1x(), background, font));
        EXPECT_TRUE(background.empty());
        EXPECT_TRUE(font.empty());
    }
    // Detail 1 needs no art.
    set_detail_art_source(DetailArtSource{});
    std::vector<uint8_t> background, font;
    EXPECT_TRUE(make_detail_pictures(1, background_1x(), font_1x(), background, font));
    EXPECT_TRUE(background == background_1x());
    set_detail_art_source(embedded_art);
}

}  // namespace
