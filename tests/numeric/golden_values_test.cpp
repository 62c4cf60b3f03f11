// Golden values of the built-in maths: the same bits on every platform
// (Linux, the browser, Windows), for arguments that take each path: signed
// zeros, subnormals, the argument reductions near multiples of pi/2 and of
// huge arguments, the axes and quadrants of atan2, pow's special cases and
// the demo's own ranges and exponents.  Each expected value was checked to
// lie within 1 unit in the last place of the exact value (to 600 digits).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "numeric/exact_math.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct UnaryCase {
    double x;
    uint64_t expected;  // the bits of the result
};

struct BinaryCase {
    double a, b;
    uint64_t expected;
};

std::string hex(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

void expect_bits(double result, uint64_t expected, const std::string& call) {
    EXPECT_EQ(std::bit_cast<uint64_t>(result), expected)
        << call << " = " << hex(result) << ", expected " << hex(std::bit_cast<double>(expected));
}

const UnaryCase sin_cases[] = {
    // signed zeros, subnormals and arguments below 2^-26, where sin x is x
    {0.0, 0x0000000000000000},
    {-0.0, 0x8000000000000000},
    {0x0.0000000000001p-1022, 0x0000000000000001},
    {-0x0.0000000000001p-1022, 0x8000000000000001},
    {0x1p-1022, 0x0010000000000000},
    {0x1p-30, 0x3e10000000000000},
    {-0x1.8p-27, 0xbe48000000000000},
    {0x1p-26, 0x3e50000000000000},
    // below pi/4 (no reduction) and just past it
    {0x1p-1, 0x3fdeaee8744b05f0},
    {0x1.921fb54442d18p-1, 0x3fe6a09e667f3bcc},
    {0x1p+0, 0x3feaed548f090cee},
    {-0x1p+1, 0xbfed18f6ead1b446},
    // near 1, 2, 3, 4 and 8 multiples of pi/2, where the reduction cancels
    {0x1.921fb54442d18p+0, 0x3ff0000000000000},
    {-0x1.921fb54442d18p+0, 0xbff0000000000000},
    {0x1.921fb54442d18p+1, 0x3ca1a62633145c07},
    {0x1.2d97c7f3321d2p+2, 0xbff0000000000000},
    {0x1.921fb54442d18p+2, 0xbcb1a62633145c07},
    {0x1.921fb54442d18p+3, 0xbcc1a62633145c07},
    // the demo's range and medium arguments: one to three rounds of pi/2, up to and past 2^20 pi/2
    {0x1.9p+2, 0xbfa0fcddc3f512bc},
    {0x1.9p+6, 0xbfe03425b78c4db8},
    {-0x1.86ap+16, 0xbfa24daa9c527e96},
    {0x1.e848p+19, 0xbfd6664b2568d867},
    {0x1.921fb54442d18p+20, 0xbdd1a62633145c07},
    {0x1.e848p+20, 0xbfe4fb9c969ba6ef},
    {0x1.dcd65p+29, 0x3fe1778cae83c69b},
    // huge arguments: the reduction with 2/pi in 24-bit pieces (exponents spread so that every
    // piece is used), the hardest case for doubles, the largest doubles
    {0x1.0f0cf064dd592p+73, 0xbfeb453ab76bf397},
    {0x1.6ac5b262ca1ffp+849, 0x3ff0000000000000},
    {0x1.23456789abcdep+128, 0xbfe739a137d8b84e},
    {0x1.23456789abcdep+256, 0x3fccc736fbd7a116},
    {0x1.23456789abcdep+384, 0xbfef12362a69daa4},
    {0x1.23456789abcdep+512, 0x3fd179d0339ef353},
    {0x1.23456789abcdep+640, 0xbf9262eb3c0ece63},
    {0x1.23456789abcdep+768, 0x3fec2b9752c83d15},
    {0x1.23456789abcdep+896, 0xbfe39bafd7a2fd3b},
    {0x1p+1023, 0x3fe205248cbdb760},
    {0x1.fffffffffffffp+1023, 0x3f7452fc98b34e97},
    {-0x1.fffffffffffffp+1023, 0xbf7452fc98b34e97},
    // infinities and NaN
    {inf, 0x7ff8000000000000},
    {-inf, 0x7ff8000000000000},
    {nan, 0x7ff8000000000000},
};

const UnaryCase cos_cases[] = {
    // signed zeros, subnormals and arguments near 2^-27 sqrt 2, below which cos x is 1
    {0.0, 0x3ff0000000000000},
    {-0.0, 0x3ff0000000000000},
    {0x0.0000000000001p-1022, 0x3ff0000000000000},
    {0x1p-1022, 0x3ff0000000000000},
    {0x1p-30, 0x3ff0000000000000},
    {0x1.6a09e667f3bcdp-27, 0x3fefffffffffffff},
    {0x1p-26, 0x3fefffffffffffff},
    // below pi/4 (no reduction) and just past it
    {0x1p-1, 0x3fec1528065b7d50},
    {0x1.921fb54442d18p-1, 0x3fe6a09e667f3bcd},
    {0x1p+0, 0x3fe14a280fb5068c},
    {-0x1p+1, 0xbfdaa22657537205},
    // near 1, 2, 3, 4 and 8 multiples of pi/2, where the reduction cancels
    {0x1.921fb54442d18p+0, 0x3c91a62633145c07},
    {-0x1.921fb54442d18p+0, 0x3c91a62633145c07},
    {0x1.921fb54442d18p+1, 0xbff0000000000000},
    {0x1.2d97c7f3321d2p+2, 0xbcaa79394c9e8a0a},
    {0x1.921fb54442d18p+2, 0x3ff0000000000000},
    {0x1.921fb54442d18p+3, 0x3ff0000000000000},
    // the demo's range (the light table's ripple reaches 35.5) and medium arguments, up to and past 2^20 pi/2
    {0x1.1c5ed16f69cc2p+5, 0xbfe1973a6da62366},
    {0x1.9p+6, 0x3feb981dbf665fdf},
    {-0x1.86ap+16, 0xbfeffac3841b3da7},
    {0x1.e848p+19, 0x3fedf9df9906d32c},
    {0x1.921fb54442d18p+20, 0x3ff0000000000000},
    {0x1.e848p+20, 0x3fe82908d6687143},
    {0x1.dcd65p+29, 0x3feacff8c7364234},
    // huge arguments: 1e22, exponents spread over the pieces of 2/pi, the hardest case for doubles
    // (a C library misses it by 8 units), the largest doubles
    {0x1.0f0cf064dd592p+73, 0x3fe0be2cef01c8f4},
    {0x1.6ac5b262ca1ffp+849, 0xbc214ae72e6ba22f},
    {0x1.fedcba9876543p+64, 0xbfe5e75b329c7a64},
    {0x1.fedcba9876543p+192, 0x3fe60233ad2747e5},
    {0x1.fedcba9876543p+320, 0xbfdba6b76176bd01},
    {0x1.fedcba9876543p+448, 0xbfe715d6d3534414},
    {0x1.fedcba9876543p+576, 0xbfc5d9b4b06fbb61},
    {0x1.fedcba9876543p+704, 0xbfd6aa445c4a1d13},
    {0x1.fedcba9876543p+832, 0x3fedd0acfedd506a},
    {0x1.fedcba9876543p+960, 0xbfd34916af5269d6},
    {0x1p+1023, 0xbfea719f26c232bf},
    {0x1.fffffffffffffp+1023, 0xbfefffe62ecfab75},
    // infinities and NaN
    {inf, 0x7ff8000000000000},
    {-inf, 0x7ff8000000000000},
    {nan, 0x7ff8000000000000},
};

// exact_atan2(a, b): a is y, b is x.
const BinaryCase atan2_cases[] = {
    // signed zeros and the axes: the sign of y and the side of x pick 0, pi or pi/2
    {0.0, 0.0, 0x0000000000000000},
    {-0.0, 0.0, 0x8000000000000000},
    {0.0, -0.0, 0x400921fb54442d18},
    {-0.0, -0.0, 0xc00921fb54442d18},
    {0.0, 0x1p+0, 0x0000000000000000},
    {-0.0, 0x1p+0, 0x8000000000000000},
    {0.0, -0x1p+0, 0x400921fb54442d18},
    {-0.0, -0x1p+0, 0xc00921fb54442d18},
    {0x1p+0, 0.0, 0x3ff921fb54442d18},
    {-0x1p+0, 0.0, 0xbff921fb54442d18},
    {0x1p+0, -0.0, 0x3ff921fb54442d18},
    {-0x1p+0, -0.0, 0xbff921fb54442d18},
    // infinities and NaN
    {inf, inf, 0x3fe921fb54442d18},
    {-inf, inf, 0xbfe921fb54442d18},
    {inf, -inf, 0x4002d97c7f3321d2},
    {-inf, -inf, 0xc002d97c7f3321d2},
    {0x1p+0, inf, 0x0000000000000000},
    {-0x1p+0, inf, 0x8000000000000000},
    {0x1p+0, -inf, 0x400921fb54442d18},
    {-0x1p+0, -inf, 0xc00921fb54442d18},
    {inf, 0x1p+0, 0x3ff921fb54442d18},
    {-inf, -0x1p+0, 0xbff921fb54442d18},
    {nan, 0x1p+0, 0x7ff8000000000000},
    {0x1p+0, nan, 0x7ff8000000000000},
    // x = 1 (atan itself) in each of atan's intervals and beyond 2^66
    {0x1.3333333333333p-2, 0x1p+0, 0x3fd2a73a661eaf06},
    {-0x1.3333333333333p-2, 0x1p+0, 0xbfd2a73a661eaf06},
    {0x1p-1, 0x1p+0, 0x3fddac670561bb4f},
    {0x1p+1, 0x1p+0, 0x3ff1b6e192ebbe44},
    {0x1.7e43c8800759cp+996, 0x1p+0, 0x3ff921fb54442d18},
    {0x1p+0, 0x1p+0, 0x3fe921fb54442d18},
    // each of atan's intervals (7/16, 11/16, 19/16, 39/16) and the four quadrants
    {0x1.3333333333333p-2, 0x1p+1, 0x3fc30ed367d7cd04},
    {0x1p+0, 0x1p+1, 0x3fddac670561bb4f},
    {0x1p+1, 0x1p+1, 0x3fe921fb54442d18},
    {0x1.8p+1, 0x1p+1, 0x3fef730bd281f69b},
    {0x1.f4p+9, 0x1p+1, 0x3ff919ca2e11f4a5},
    {0x1p+0, -0x1p+1, 0x40056c6e7397f5ae},
    {-0x1p+0, -0x1p+1, 0xc0056c6e7397f5ae},
    {0x1.8p+1, -0x1p+0, 0x3ffe47df3d0dd4d1},
    {-0x1.8p+1, -0x1p+0, 0xbffe47df3d0dd4d1},
    // ratios beyond 2^64 and below 2^-64, subnormals
    {0x1p+0, 0x1p+70, 0x3b90000000000000},
    {0x1p+0, -0x1p+70, 0x400921fb54442d18},
    {0x1p+70, 0x1p+0, 0x3ff921fb54442d18},
    {-0x1p+70, -0x1p+0, 0xbff921fb54442d18},
    {0x1.56e1fc2f8f359p-997, -0x1p+0, 0x400921fb54442d18},
    {-0x1.56e1fc2f8f359p-997, -0x1p+0, 0xc00921fb54442d18},
    {0x0.0000000000001p-1022, 0x0.0000000000001p-1022, 0x3fe921fb54442d18},
    {0x0.0000000000001p-1022, 0x1p+0, 0x0000000000000001},
    // the fish's own: directions in 16.16 units, all four quadrants
    {0x1.5abe5p+20, 0x1.33549cb6e8aa1p+25, 0x3fa20b5e5b5d8b6c},
    {-0x1.5abe5p+20, 0x1.33549cb6e8aa1p+25, 0xbfa20b5e5b5d8b6c},
    {0x1.5abe5p+20, -0x1.33549cb6e8aa1p+25, 0x4008d9cddad6b6eb},
    {-0x1.5abe5p+20, -0x1.33549cb6e8aa1p+25, 0xc008d9cddad6b6eb},
    {-0x1.f4p+24, -0x1.518p+26, 0xc0064b8b698b6dec},
};

// exact_pow(a, b): a to the power b.
const BinaryCase pow_cases[] = {
    // y = 0, x = 1, NaN, and infinite y (|x| below, at and above 1)
    {0x1p+1, 0.0, 0x3ff0000000000000},
    {nan, 0.0, 0x3ff0000000000000},
    {nan, -0.0, 0x3ff0000000000000},
    {0x1p+0, nan, 0x3ff0000000000000},
    {0x1p+0, inf, 0x3ff0000000000000},
    {nan, 0x1p+0, 0x7ff8000000000000},
    {0x1p+1, nan, 0x7ff8000000000000},
    {-0x1p+0, inf, 0x3ff0000000000000},
    {-0x1p+0, -inf, 0x3ff0000000000000},
    {0x1p-1, inf, 0x0000000000000000},
    {0x1p-1, -inf, 0x7ff0000000000000},
    {0x1p+1, inf, 0x7ff0000000000000},
    {0x1p+1, -inf, 0x0000000000000000},
    // zero and infinite x with odd, even and non-integer y
    {0.0, 0x1.8p+1, 0x0000000000000000},
    {-0.0, 0x1.8p+1, 0x8000000000000000},
    {-0.0, 0x1p+1, 0x0000000000000000},
    {-0.0, 0x1.8p+0, 0x0000000000000000},
    {0.0, -0x1.8p+1, 0x7ff0000000000000},
    {-0.0, -0x1.8p+1, 0xfff0000000000000},
    {-0.0, -0x1p+1, 0x7ff0000000000000},
    {inf, 0x1.8p+1, 0x7ff0000000000000},
    {inf, -0x1.8p+1, 0x0000000000000000},
    {-inf, 0x1.8p+1, 0xfff0000000000000},
    {-inf, 0x1p+1, 0x7ff0000000000000},
    {-inf, -0x1.8p+1, 0x8000000000000000},
    // negative x (integer y only) and exact results
    {-0x1p+1, 0x1.8p+1, 0xc020000000000000},
    {-0x1p+1, -0x1.8p+1, 0xbfc0000000000000},
    {-0x1p+1, 0x1p-1, 0x7ff8000000000000},
    {-0x1p+3, 0x1.5555555555555p-2, 0x7ff8000000000000},
    {0x1p+1, 0x1p-1, 0x3ff6a09e667f3bcd},
    {0x1.2p+3, 0x1.8p+0, 0x403b000000000000},
    // overflow, underflow, subnormal results and subnormal x
    {0x1.4p+3, 0x1.9p+8, 0x7ff0000000000000},
    {0x1.4p+3, -0x1.9p+8, 0x0000000000000000},
    {-0x1.4p+3, 0x1.91p+8, 0xfff0000000000000},
    {0x1p+1, -0x1.0c8p+10, 0x0000000000000001},
    {0x1p+1, -0x1.0ccp+10, 0x0000000000000000},
    {0x1p+1, -0x1.ffcp+9, 0x0005a827999fcef3},
    {0x0.0000000000001p-1022, 0x1p-1, 0x1e60000000000000},
    {0x0.0000000000018p-1022, 0x1p+0, 0x0000000000000018},
    // |y| below 2^-65 and above 2^63
    {0x1p+1, 0x1p-70, 0x3ff0000000000000},
    {0x1p-1, 0x1p-70, 0x3ff0000000000000},
    {0x1.000001ad7f29bp+0, 0x1p+64, 0x7ff0000000000000},
    {0x1.fffffca501acbp-1, 0x1p+64, 0x0000000000000000},
    {0x1p+0, 0x1p+70, 0x3ff0000000000000},
    {0x1.fffffffffffffp-1, 0x1p+62, 0x11c44109edb2088f},
    // the demo's exponents: 1.5 (the light profile) over [0, 1], 3 and 5 (the fish's turns) over the turn's range
    {0x1.2be60481e174bp-7, 0x1.8p+1, 0x3ea9b91bdf6eb4cc},
    {0x1.2be60481e174bp-7, 0x1.8p+0, 0x3f4cb0bd8c9333c8},
    {0x1.6a09e667f3bcdp-1, 0x1.8p+0, 0x3fe306fe0a31b716},
    {0x1.fffffffffffffp-1, 0x1.8p+0, 0x3fefffffffffffff},
    {0x1p-1022, 0x1.8p+0, 0x0000000000000000},
    {0x1.b7cdfd9d7bdbbp-34, 0x1.8p+0, 0x3cd203af9ee75616},
    {0x1.3333333333333p-2, 0x1.8p+1, 0x3f9ba5e353f7ced8},
    {0x1.ep+1, 0x1.8p+1, 0x404a5e0000000000},
    {0x1.999999999999ap+3, 0x1.8p+1, 0x40a0624dd2f1a9fd},
    {0x1.3333333333333p-2, 0x1.4p+2, 0x3f63e81450efdc9b},
    {0x1.ep+1, 0x1.4p+2, 0x40872c9e00000000},
    {0x1.999999999999ap+3, 0x1.4p+2, 0x4114f8b588e368f2},
    {-0x1.3333333333333p-2, 0x1.4p+2, 0xbf63e81450efdc9b},
};

TEST(ExactMath, SinGivesTheGoldenBits) {
    for (const auto& c : sin_cases) expect_bits(exact_sin(c.x), c.expected, "sin(" + hex(c.x) + ")");
}

TEST(ExactMath, CosGivesTheGoldenBits) {
    for (const auto& c : cos_cases) expect_bits(exact_cos(c.x), c.expected, "cos(" + hex(c.x) + ")");
}

TEST(ExactMath, Atan2GivesTheGoldenBits) {
    for (const auto& c : atan2_cases)
        expect_bits(exact_atan2(c.a, c.b), c.expected, "atan2(" + hex(c.a) + ", " + hex(c.b) + ")");
}

TEST(ExactMath, PowGivesTheGoldenBits) {
    for (const auto& c : pow_cases)
        expect_bits(exact_pow(c.a, c.b), c.expected, "pow(" + hex(c.a) + ", " + hex(c.b) + ")");
}

// Any NaN passed in comes back as the one quiet NaN, whatever its sign and
// payload, so NaN bits cannot differ between platforms either.
TEST(ExactMath, EveryNanResultIsTheOneQuietNan) {
    const double odd_nans[] = {std::bit_cast<double>(uint64_t{0xfff8000000000000}),
                               std::bit_cast<double>(uint64_t{0x7ff8000000012345}),
                               std::bit_cast<double>(uint64_t{0xfff0000000000001})};
    const uint64_t quiet = 0x7ff8000000000000;
    for (double n : odd_nans) {
        const std::string name = hex(n);
        expect_bits(exact_sin(n), quiet, "sin(" + name + ")");
        expect_bits(exact_cos(n), quiet, "cos(" + name + ")");
        expect_bits(exact_atan2(n, 1.0), quiet, "atan2(" + name + ", 1)");
        expect_bits(exact_atan2(1.0, n), quiet, "atan2(1, " + name + ")");
        expect_bits(exact_pow(n, 1.5), quiet, "pow(" + name + ", 1.5)");
        expect_bits(exact_pow(2.0, n), quiet, "pow(2, " + name + ")");
    }
}

}  // namespace
