// The wide background: the painted scene carried on past both sides of the
// 640x480 picture for wider screens.  Its middle must be the 640K x 480K
// painting byte for byte (the 4:3 screen shows exactly that), the sides must
// join it without a seam, and they must hold the same scene, not a flat fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/pictures/background_painter.h"

namespace {

constexpr int last_tested_detail = 2;  // painting at 3 and 4 takes too long for a unit test

// Each painting made once; index 0 unused.
const std::vector<uint8_t>& painting(int detail) {
    static std::vector<uint8_t> made[last_tested_detail + 1];
    if (made[detail].empty()) made[detail] = paint_background(detail);
    return made[detail];
}

const std::vector<uint8_t>& wide_painting(int detail) {
    static std::vector<uint8_t> made[last_tested_detail + 1];
    if (made[detail].empty()) made[detail] = paint_wide_background(detail);
    return made[detail];
}

const std::vector<double>& wide_light() {
    static const std::vector<double> light = paint_wide_underwater_light(1);
    return light;
}

// A width x height plane of values, row by row, and the measures below.
template <typename T>
struct Plane {
    const std::vector<T>& values;
    int width;
    int height;
    double at(int x, int y) const { return static_cast<double>(values[size_t(y) * size_t(width) + size_t(x)]); }

    // Mean over the rows of |value(x + 1) - value(x)|.
    double column_step(int x) const {
        double sum = 0.0;
        for (int y = 0; y < height; ++y) sum += std::fabs(at(x + 1, y) - at(x, y));
        return sum / height;
    }

    // Mean and standard deviation over columns [x0, x1).
    void statistics(int x0, int x1, double& mean, double& deviation) const {
        double sum = 0.0, squares = 0.0;
        for (int y = 0; y < height; ++y)
            for (int x = x0; x < x1; ++x) {
                sum += at(x, y);
                squares += at(x, y) * at(x, y);
            }
        const double n = double(x1 - x0) * height;
        mean = sum / n;
        deviation = std::sqrt(std::max(0.0, squares / n - mean * mean));
    }
};

template <typename T>
Plane<T> wide_plane(const std::vector<T>& values, int detail) {
    return {values, wide_painting_width * detail, painting_height * detail};
}

TEST(WideBackground, SizeAndTheCyanRamp) {
    const std::vector<uint8_t>& wide = wide_painting(1);
    ASSERT_EQ(wide.size(), size_t(wide_painting_width) * painting_height);
    EXPECT_LT(*std::max_element(wide.begin(), wide.end()), 128);
    EXPECT_EQ(wide_light().size(), wide.size());
}

// The 4:3 screen shows the middle: nothing painted for the sides, their
// dither or their random things may change one byte of it.
TEST(WideBackground, MiddleIsThePaintingByteForByte) {
    for (int detail = 1; detail <= last_tested_detail; ++detail) {
        SCOPED_TRACE("detail " + std::to_string(detail));
        const std::vector<uint8_t>& middle = painting(detail);
        const std::vector<uint8_t>& wide = wide_painting(detail);
        const int width = painting_width * detail;
        const int wide_width = wide_painting_width * detail;
        const int side = painting_side_width * detail;
        ASSERT_EQ(middle.size(), size_t(width) * painting_height * detail);
        ASSERT_EQ(wide.size(), size_t(wide_width) * painting_height * detail);
        int rows_differing = 0;
        for (int y = 0; y < painting_height * detail; ++y)
            rows_differing +=
                !std::equal(middle.begin() + ptrdiff_t(y) * width, middle.begin() + ptrdiff_t(y + 1) * width,
                            wide.begin() + ptrdiff_t(y) * wide_width + side);
        EXPECT_EQ(rows_differing, 0);
        EXPECT_LT(*std::max_element(wide.begin(), wide.end()), 128);
    }
}

// A seam would show as a step between the two columns either side of an old
// border: there the mean change from column to column must be no larger than
// seam_factor times its mean over all other neighbouring columns, in the light
// before the dither and in the dithered levels.  Measured, left and right
// border against elsewhere: 0.92 and 0.95 of it in the light at 1x, 0.91 and
// 0.96 in the levels at 1x (0.86 and 0.80 at 2x, 0.84 and 0.82 at 3x, 0.80
// and 0.78 at 4x).
constexpr double seam_factor = 1.25;

template <typename T>
void expect_no_seam(const Plane<T>& plane, int detail, const char* what) {
    const int borders[] = {painting_side_width * detail, (painting_side_width + painting_width) * detail};
    double elsewhere = 0.0;
    int pairs = 0;
    for (int x = 0; x + 1 < plane.width; ++x) {
        if (x + 1 == borders[0] || x + 1 == borders[1]) continue;
        elsewhere += plane.column_step(x);
        ++pairs;
    }
    elsewhere /= pairs;
    for (int border : borders) {
        const double step = plane.column_step(border - 1);
        std::printf("%s at %d, border %d: %.4f against %.4f elsewhere (%.2f)\n", what, detail, border, step, elsewhere,
                    step / elsewhere);
        EXPECT_LE(step, seam_factor * elsewhere) << what << ", border at painted column " << border;
    }
}

TEST(WideBackground, NoSeamAtTheOldBorders) {
    expect_no_seam(wide_plane(wide_light(), 1), 1, "light");
    expect_no_seam(wide_plane(wide_painting(1), 1), 1, "levels");
}

// The sides hold the scene: their levels spread as much as the middle's
// and change from column to column as much (water, rocks, weed, sand and
// grain, not a flat or smeared fill).  Measured at 1x, left and right side
// against the middle: mean level 0.97 and 0.94 of it, deviation 0.93 and
// 0.97, step from column to column 1.16 and 1.08.
TEST(WideBackground, SidesCarryTheScene) {
    const Plane<uint8_t> levels = wide_plane(wide_painting(1), 1);
    const int side = painting_side_width;
    struct Part {
        const char* name;
        int x0, x1;
    };
    const Part middle{"middle", side, side + painting_width};
    double middle_mean, middle_deviation, middle_step = 0.0;
    levels.statistics(middle.x0, middle.x1, middle_mean, middle_deviation);
    for (int x = middle.x0; x + 1 < middle.x1; ++x) middle_step += levels.column_step(x);
    middle_step /= middle.x1 - 1 - middle.x0;
    std::printf("middle: mean %.2f, deviation %.2f, step %.3f\n", middle_mean, middle_deviation, middle_step);
    for (const Part& part : {Part{"left", 0, side}, Part{"right", side + painting_width, levels.width}}) {
        SCOPED_TRACE(part.name);
        double mean, deviation, step = 0.0;
        levels.statistics(part.x0, part.x1, mean, deviation);
        for (int x = part.x0; x + 1 < part.x1; ++x) step += levels.column_step(x);
        step /= part.x1 - 1 - part.x0;
        std::printf("%s: mean %.2f, deviation %.2f, step %.3f\n", part.name, mean, deviation, step);
        EXPECT_NEAR(mean, middle_mean, 0.15 * middle_mean);
        EXPECT_GE(deviation, 0.75 * middle_deviation);
        EXPECT_LE(deviation, 1.33 * middle_deviation);
        EXPECT_GE(step, 0.75 * middle_step);
        EXPECT_LE(step, 1.33 * middle_step);
    }
}

}  // namespace
