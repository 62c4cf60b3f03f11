/*
 * Pins down the numeric rules of the scene's math helpers. Angles are int32 fractions of a turn,
 * turned into a rotation Ry(heading)·Rx(pitch)·Rz(roll) with an unscaled translation column. The
 * inverse of such a matrix must be the transposed rotation with translation −Rᵀp. Multiply and
 * transform must add their terms in a fixed left-to-right order, which the tests detect through
 * cancellation at 1e16. Float-to-int conversions either wrap modulo 2³² or saturate, and the
 * wrap_* helpers do two's-complement arithmetic without overflow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "scene/math3d.h"

namespace {

// A full turn is 2³², so a quarter turn is 2³⁰.
constexpr int32_t quarter_turn = 1073741824;
// Half a turn, 2³¹, does not fit in int32 and wraps to INT32_MIN; the "half heading" case checks
// that it still turns by 180 degrees.
constexpr int32_t half_turn = INT32_MIN;

// Builds the matrix in place through matrix_from_angles and returns it by value; the position
// defaults to the origin.
Matrix4d from_angles(int32_t pitch, int32_t heading, int32_t roll, Vec3i position = {0, 0, 0}) {
    Matrix4d m;
    matrix_from_angles({pitch, heading, roll}, position, m);
    return m;
}

// With all angles zero the sines and cosines are exactly 0 and 1, so the test demands exact
// identity rather than a tolerance.
TEST(MatrixFromAngles, ZeroAnglesAndPositionGiveExactIdentity) {
    const Matrix4d m = from_angles(0, 0, 0);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], r == c ? 1.0 : 0.0) << r << "," << c;
    }
}

TEST(MatrixFromAngles, PositionIsTheTranslationColumnUnscaled) {
    // INT32_MAX and INT32_MIN are exactly representable as doubles, so the translation column must
    // hold them unchanged, with no fixed-point scaling.
    const Matrix4d m = from_angles(123456, -98765, 5555, {-88473600, INT32_MAX, INT32_MIN});
    EXPECT_EQ(m.m[0][3], -88473600.0);
    EXPECT_EQ(m.m[1][3], 2147483647.0);
    EXPECT_EQ(m.m[2][3], -2147483648.0);
    EXPECT_EQ(m.m[3][0], 0.0);
    EXPECT_EQ(m.m[3][1], 0.0);
    EXPECT_EQ(m.m[3][2], 0.0);
    EXPECT_EQ(m.m[3][3], 1.0);
}

struct TurnCase {
    const char* name;
    EulerAngles angles;
    Vec3d direction;
    Vec3d expected;
};

// Each angle alone, and pairs whose result depends on the order
// Ry(heading) * Rx(pitch) * Rz(roll).
const TurnCase turn_cases[] = {
    {"quarter heading turns forward to -x", {0, quarter_turn, 0}, {0, 0, -1}, {-1, 0, 0}},
    {"quarter pitch turns forward to +y", {quarter_turn, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {"quarter roll turns +x to +y", {0, 0, quarter_turn}, {1, 0, 0}, {0, 1, 0}},
    {"half heading turns forward to back", {0, half_turn, 0}, {0, 0, -1}, {0, 0, 1}},
    {"negative quarter heading turns forward to +x", {0, -quarter_turn, 0}, {0, 0, -1}, {1, 0, 0}},
    {"pitch applies before heading", {quarter_turn, quarter_turn, 0}, {0, 0, -1}, {0, 1, 0}},
    {"roll applies before pitch", {quarter_turn, 0, quarter_turn}, {1, 0, 0}, {0, 0, 1}},
    {"roll applies before heading", {0, quarter_turn, quarter_turn}, {0, 1, 0}, {0, 0, 1}},
};

TEST(MatrixFromAngles, TurnsDirectionsAsTheAnglesCompose) {
    for (const TurnCase& c : turn_cases) {
        Matrix4d m;
        // The position is nonzero on purpose: transform_direction must ignore the translation
        // column, or the expected unit vectors would be off by hundreds.
        matrix_from_angles(c.angles, {111, 222, 333}, m);
        Vec3d out;
        transform_direction(m, c.direction, out);
        // The 1e-15 tolerance allows only the rounding in the sine and cosine of exact quarter and
        // half turns.
        EXPECT_NEAR(out.x, c.expected.x, 1e-15) << c.name;
        EXPECT_NEAR(out.y, c.expected.y, 1e-15) << c.name;
        EXPECT_NEAR(out.z, c.expected.z, 1e-15) << c.name;
    }
}

struct InverseCase {
    EulerAngles angles;
    Vec3i position;
};

const InverseCase inverse_cases[] = {
    {{0, 0, 0}, {0, 0, 30801920}},
    {{0, -1879048192, INT32_MIN}, {0, 0, 0}},  // the light frame
    {{123456789, -987654321, 55555555}, {-88473600, -32768000, 12345}},
    {{-33554432, 2013265920, -167772160}, {117964800, 32768000, -16384000}},
    {{357913941, 715827882, -357913941}, {1, -2, 3}},  // 30, 60, -30 degrees
};

// Without a pivot search the elimination is only as good as its pivots; the
// scene inverts just the camera (no rotation) and the light frame, which are
// both well conditioned.

TEST(MatrixInvert, InverseOfAnglesAndPositionIsTransposedRotationAndMinusRTp) {
    // For rotation R and position p, the expected inverse is Rᵀ with translation −Rᵀp.
    for (const InverseCase& c : inverse_cases) {
        Matrix4d m, inv;
        matrix_from_angles(c.angles, c.position, m);
        matrix_invert(m, inv);
        const double p[3] = {static_cast<double>(c.position.x), static_cast<double>(c.position.y),
                             static_cast<double>(c.position.z)};
        for (int r = 0; r < 3; ++r) {
            double translation = 0.0;
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(inv.m[r][k], m.m[k][r], 1e-15) << r << "," << k;
                // Accumulates −(Rᵀp)ᵣ term by term, since column r of m is row r of Rᵀ.
                translation -= m.m[k][r] * p[k];
            }
            // An absolute tolerance of 1e-6 is used because positions reach about 1.2e8, where
            // 1e-15 would be below double spacing.
            EXPECT_NEAR(inv.m[r][3], translation, 1e-6) << r;
        }
        EXPECT_EQ(inv.m[3][0], 0.0);
        EXPECT_EQ(inv.m[3][1], 0.0);
        EXPECT_EQ(inv.m[3][2], 0.0);
        EXPECT_EQ(inv.m[3][3], 1.0);
    }
}

TEST(MatrixInvert, ExactInverses) {
    Matrix4d camera;  // the camera at a corner of its reach: a pure translation
    matrix_from_angles({0, 0, 0}, {-31457280, 27525120, 30801920}, camera);
    const struct {
        const char* name;
        Matrix4d m;
        Matrix4d expected;
    } cases[] = {
        {"pure translation", camera,
         {{{1, 0, 0, 31457280}, {0, 1, 0, -27525120}, {0, 0, 1, -30801920}, {0, 0, 0, 1}}}},
        {"scale and translation", {{{2, 0, 0, 6}, {0, 4, 0, 8}, {0, 0, 8, 16}, {0, 0, 0, 1}}},
         {{{0.5, 0, 0, -3}, {0, 0.25, 0, -2}, {0, 0, 0.125, -2}, {0, 0, 0, 1}}}},
        // Rows 0 and 1 swapped, with a translation: the first pivot is zero.
        {"zero pivot exchanges rows", {{{0, 1, 0, 5}, {1, 0, 0, 7}, {0, 0, 1, 9}, {0, 0, 0, 1}}},
         {{{0, 1, 0, -7}, {1, 0, 0, -5}, {0, 0, 1, -9}, {0, 0, 0, 1}}}},
    };
    // Every case is compared with EXPECT_EQ, so even one rounding step in the elimination fails
    // the test.
    for (const auto& c : cases) {
        Matrix4d inv;
        matrix_invert(c.m, inv);
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) EXPECT_EQ(inv.m[r][k], c.expected.m[r][k]) << c.name << " " << r << "," << k;
        }
    }
}

TEST(MatrixInvert, SingularMatrixGivesFiniteValues) {
    // Row 1 is twice row 0 and row 2 is zero, so no inverse exists; only finiteness of the output
    // is required, not particular values.
    const Matrix4d m = {{{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 0, 0, 0}, {0, 0, 0, 1}}};
    Matrix4d inv;
    matrix_invert(m, inv);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(inv.m[r][c])) << r << "," << c;
    }
}

TEST(MatrixMultiply, MultipliesRowsByColumns) {
    const Matrix4d a = {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
    const Matrix4d b = {{{2, 0, 0, 1}, {0, 3, 0, 0}, {1, 0, 4, 0}, {0, 0, 0, 1}}};
    Matrix4d out;
    matrix_multiply(a, b, out);
    // Each entry is a row of a times a column of b; entry (0,0) is 1·2 + 2·0 + 3·1 + 4·0 = 5, and
    // entry (0,3) is 1·1 + 4·1 = 5.
    const Matrix4d expected = {{{5, 6, 12, 5}, {17, 18, 28, 13}, {29, 30, 44, 21}, {41, 42, 60, 29}}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(out.m[r][c], expected.m[r][c]) << r << "," << c;
    }
}

TEST(MatrixMultiply, SumStartsFromPositiveZero) {
    // Every product is -0.0; 0.0 + (-0.0) is +0.0, the first product alone would be -0.0.
    const Matrix4d a = {{{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}}};
    // With b all zero, every product is −1 · 0 = −0.0.
    const Matrix4d b = {};
    Matrix4d out;
    matrix_multiply(a, b, out);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(out.m[r][c], 0.0);
            // EXPECT_EQ treats −0.0 and +0.0 as equal, so only signbit can tell which zero came
            // out.
            EXPECT_FALSE(std::signbit(out.m[r][c])) << r << "," << c;
        }
    }
}

TEST(MatrixMultiply, AccumulatesInColumnOrder) {
    // ((0 + 1e16) + 1) + -1e16 loses the 1; any other order keeps it or differs.
    Matrix4d a = {};
    a.m[0][0] = 1e16;
    a.m[0][1] = 1.0;
    a.m[0][2] = -1e16;
    a.m[0][3] = 1.0;
    Matrix4d b = {};
    // b's column 0 is all ones, so out[0][0] is just row 0 of a summed in the order
    // matrix_multiply adds it. Near 1e16 doubles are spaced 2 apart, which is why a lone 1
    // vanishes there.
    for (int k = 0; k < 4; ++k) b.m[k][0] = 1.0;
    Matrix4d out;
    matrix_multiply(a, b, out);
    EXPECT_EQ(out.m[0][0], 1.0);
}

TEST(Transform, PointAddsTermsLeftToRightThenTranslation) {
    // ((1e16 + 1) + -1e16) + 1 = 1; summing from the right would give 0.
    Matrix4d m = {};
    m.m[0][0] = 1e16;
    m.m[0][1] = 1.0;
    m.m[0][2] = -1e16;
    m.m[0][3] = 1.0;
    // Rows 1 and 2 check the rest of the formula: y is translation alone (7) and z is the single
    // scaled term 2·1.
    m.m[1][3] = 7.0;
    m.m[2][2] = 2.0;
    Vec3d out;
    transform_point(m, {1.0, 1.0, 1.0}, out);
    EXPECT_EQ(out.x, 1.0);
    EXPECT_EQ(out.y, 7.0);
    EXPECT_EQ(out.z, 2.0);
}

TEST(Transform, DirectionIgnoresTranslationAndAddsLeftToRight) {
    // (1 + 1e16) + -1e16 = 0; 1 + (1e16 + -1e16) would be 1.
    Matrix4d m = {};
    m.m[0][0] = 1.0;
    m.m[0][1] = 1e16;
    m.m[0][2] = -1e16;
    // Both translation entries are 5, so any use of them would turn x into 5 and y into 8 instead
    // of 0 and 3.
    m.m[0][3] = 5.0;
    m.m[1][1] = 3.0;
    m.m[1][3] = 5.0;
    Vec3d out;
    transform_direction(m, {1.0, 1.0, 1.0}, out);
    EXPECT_EQ(out.x, 0.0);
    EXPECT_EQ(out.y, 3.0);
    EXPECT_EQ(out.z, 0.0);
}

TEST(IntMax, ReturnsTheLarger) {
    const struct {
        int32_t a, b, expected;
    } cases[] = {{1, 2, 2}, {2, 1, 2}, {-5, -5, -5}, {INT32_MIN, INT32_MAX, INT32_MAX}, {-1, -2, -1}};
    for (const auto& c : cases) EXPECT_EQ(int_max(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(TruncConversions, WrapModulo2To32OrSaturateWithoutOverflow) {
    const struct {
        double value;
        int32_t wrapped, saturated;
    } cases[] = {
        {0.0, 0, 0},
        {-0.7, 0, 0},
        {65535.9, 65535, 65535},
        {-65535.9, -65535, -65535},
        {2147483647.9, INT32_MAX, INT32_MAX},
        {2147483648.0, INT32_MIN, INT32_MAX},
        {2684354560.5, -1610612736, INT32_MAX},
        {-2147483648.9, INT32_MIN, INT32_MIN},
        {-2147483649.0, INT32_MAX, INT32_MIN},
        {-2684354560.5, 1610612736, INT32_MIN},
        {4294967296.0 * 3 + 5, 5, INT32_MAX},
        {1e300, 0, INT32_MAX},
        {NAN, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trunc_wrapped(c.value), c.wrapped) << c.value;
        EXPECT_EQ(trunc_saturated(c.value), c.saturated) << c.value;
    }
}

TEST(WrapArithmetic, WrapsModulo2To32) {
    EXPECT_EQ(wrap_add(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(wrap_sub(INT32_MIN, 1), INT32_MAX);
    // 5 · 2³⁰ = 2³² + 2³⁰, which wraps to 2³⁰.
    EXPECT_EQ(wrap_mul(5, 1073741824), 1073741824);
    // The inner subtraction is −4294967275, which wraps to 21; then 5 · 21 = 105.
    EXPECT_EQ(wrap_mul(5, wrap_sub(INT32_MIN + 10, INT32_MAX - 10)), 105);
}

}  // namespace
