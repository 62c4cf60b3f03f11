// The built-in maths beside the C library's, over the arguments the demo
// itself uses: the wave phases, the camera's and the fish's angles, the
// mesh's ring angles, the light table's profile and ripple, the fish's
// directions and turns.  Both are within 1 unit in the last place of the
// exact value, so they may differ by 1 there and never by more; a wrong
// constant or a slip in the reduction shows as far more.  Only against
// glibc: other C libraries are less exact (some by 3 units).
#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "numeric/exact_math.h"

namespace {

// Distance in units in the last place, through the ordered integers of the
// bit patterns (-0 and +0 count as equal).
uint64_t ulps_apart(double a, double b) {
    auto ordered = [](double v) {
        const int64_t i = std::bit_cast<int64_t>(v);
        return i < 0 ? INT64_MIN - i : i;
    };
    const int64_t d = ordered(a) - ordered(b);
    return static_cast<uint64_t>(d < 0 ? -d : d);
}

// Points spread over [lo, hi]: both ends, an even grid and as many from a
// fixed pseudo-random sequence, so that the run is the same every time.
struct Points {
    double lo, hi;
    int count;
    bool integers = false;  // round each point to an integer (positions in 16.16 units)
};

double point(const Points& p, int k, uint64_t& state) {
    double v;
    if (k % 2 == 0) {
        v = p.lo + (p.hi - p.lo) * (k / 2) / (p.count / 2);
    } else {
        state = state * 6364136223846793005u + 1442695040888963407u;
        v = p.lo + (p.hi - p.lo) * (static_cast<double>(state >> 11) * 0x1p-53);
    }
    if (v > p.hi) v = p.hi;
    return p.integers ? std::nearbyint(v) : v;
}

struct Tally {
    int count = 0, differing = 0;
    uint64_t worst = 0;
    double worst_a = 0, worst_b = 0;
    void add(double ours, double libc, double a, double b = 0) {
        ++count;
        const uint64_t u = ulps_apart(ours, libc);
        if (u == 0) return;
        ++differing;
        if (u > worst) {
            worst = u;
            worst_a = a;
            worst_b = b;
        }
    }
    void report(const char* name, bool two_arguments) const {
        std::printf("%-50s %7d arguments, %5d differ from the C library, by at most %" PRIu64 " ulp", name, count,
                    differing, worst);
        if (worst > 0 && two_arguments) std::printf(" (at %a, %a)", worst_a, worst_b);
        if (worst > 0 && !two_arguments) std::printf(" (at %a)", worst_a);
        std::printf("\n");
        EXPECT_LE(worst, 1u) << name << ": " << worst << " ulp at " << worst_a << ", " << worst_b;
    }
};

struct UnarySweep {
    const char* name;
    double (*ours)(double);
    double (*libc)(double);
    Points points;
};

double libc_sin(double x) { return std::sin(x); }
double libc_cos(double x) { return std::cos(x); }
double libc_atan2(double y, double x) { return std::atan2(y, x); }
double libc_pow(double x, double y) { return std::pow(x, y); }

constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;
constexpr double int32_span = 2147483648.0;

const UnarySweep unary_sweeps[] = {
    {"sin of the wave phases [0, 2 pi)", exact_sin, libc_sin, {0.0, two_pi, 200000}},
    {"cos of the wave phases [0, 2 pi)", exact_cos, libc_cos, {0.0, two_pi, 200000}},
    {"sin of the angles (camera, fish, mesh) [-pi, pi]", exact_sin, libc_sin, {-pi, pi, 200000}},
    {"cos of the angles (camera, fish, mesh) [-pi, pi]", exact_cos, libc_cos, {-pi, pi, 200000}},
    {"sin of the fish's sway [0, 6.2518)", exact_sin, libc_sin, {0.0, 6.251769380643688, 100000}},
    {"cos of the light profile [0, pi/2]", exact_cos, libc_cos, {0.0, pi / 2, 100000}},
    {"cos of the light ripple [0, 35.6]", exact_cos, libc_cos, {0.0, 35.6, 100000}},
};

TEST(ExactMathAgainstLibc, SinAndCosOverTheDemosArguments) {
#ifndef __GLIBC__
    GTEST_SKIP() << "compared with glibc only";
#endif
    for (const auto& s : unary_sweeps) {
        Tally t;
        uint64_t state = 1;
        for (int k = 0; k <= s.points.count; ++k) {
            const double x = point(s.points, k, state);
            t.add(s.ours(x), s.libc(x), x);
        }
        t.report(s.name, false);
    }
}

struct BinarySweep {
    const char* name;
    double (*ours)(double, double);
    double (*libc)(double, double);
    Points a, b;
};

const BinarySweep binary_sweeps[] = {
    // Heading: the target's offset, x and z, as int32 16.16 units.
    {"atan2 of the fish's headings", exact_atan2, libc_atan2,
     {-int32_span, int32_span - 1, 100000, true}, {-int32_span, int32_span - 1, 100000, true}},
    // Pitch: the height against a horizontal distance (never negative).
    {"atan2 of the fish's pitches", exact_atan2, libc_atan2,
     {-int32_span, int32_span - 1, 100000, true}, {0.0, 3037000499.0, 100000}},
    {"pow of the light profile, cos^1.5", exact_pow, libc_pow, {0.0, 1.0, 100000}, {1.5, 1.5, 100000}},
    {"pow of the fish's heading turn, ^5", exact_pow, libc_pow, {0.0, 12.8, 100000}, {5.0, 5.0, 100000}},
    {"pow of the fish's pitch turn, ^3", exact_pow, libc_pow, {0.0, 16.0, 100000}, {3.0, 3.0, 100000}},
};

TEST(ExactMathAgainstLibc, Atan2AndPowOverTheDemosArguments) {
#ifndef __GLIBC__
    GTEST_SKIP() << "compared with glibc only";
#endif
    for (const auto& s : binary_sweeps) {
        Tally t;
        uint64_t state_a = 1, state_b = 2;
        for (int k = 0; k <= s.a.count; ++k) {
            const double a = point(s.a, k, state_a);
            // b on its grid where a is random and the other way round
            const double b = point(s.b, k + 1, state_b);
            t.add(s.ours(a, b), s.libc(a, b), a, b);
        }
        t.report(s.name, true);
    }
}

}  // namespace
