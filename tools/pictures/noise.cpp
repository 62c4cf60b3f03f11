/*
 * Deterministic randomness helpers: a splitmix64 generator, an integer hash of lattice coordinates
 * mapped to [0, 1), value noise blended with a quintic fade, octave sums of it, cellular noise,
 * and small scalar helpers. The noise functions draw their randomness only from hash3 of lattice
 * coordinates and a seed, so each result depends only on its arguments. Random, by contrast,
 * carries state, so its outputs depend on the order of calls.
 */
#include "tools/pictures/noise.h"

#include <cmath>

uint64_t random_next(Random& random) {
    // The state steps by a fixed odd constant, and the result is the state passed through
    // xor-shift and multiply mixing.
    random.state += 0x9E3779B97F4A7C15ull;
    uint64_t z = random.state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double random_unit(Random& random) {
    // The top 53 bits fill a double's mantissa exactly. Dividing by 2^53 gives values spaced 2^-53
    // apart in [0, 1).
    return static_cast<double>(random_next(random) >> 11) * (1.0 / 9007199254740992.0);
}

double random_range(Random& random, double low, double high) {
    return low + (high - low) * random_unit(random);
}

uint32_t hash3(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x27D4EB2Du;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double hash_unit(int32_t x, int32_t y, uint32_t seed) {
    // Dividing by 2^32 keeps the largest hash, 2^32 - 1, just below 1.
    return hash3(x, y, seed) * (1.0 / 4294967296.0);
}

namespace {

// 6t^5 - 15t^4 + 10t^3 goes from 0 to 1 with zero slope and curvature at both ends, so cells join
// smoothly; fade(0.5) = 0.5.
double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

}  // namespace

double value_noise(double x, double y, uint32_t seed) {
    // floor, not truncation, so negative coordinates take the lower lattice point: x = -0.25 gives
    // ix = -1 and a fraction of 0.75.
    double fx = std::floor(x);
    double fy = std::floor(y);
    int32_t ix = static_cast<int32_t>(fx);
    int32_t iy = static_cast<int32_t>(fy);
    double u = fade(x - fx);
    double v = fade(y - fy);
    double a = hash_unit(ix, iy, seed);
    double b = hash_unit(ix + 1, iy, seed);
    double c = hash_unit(ix, iy + 1, seed);
    double d = hash_unit(ix + 1, iy + 1, seed);
    return mix(mix(a, b, u), mix(c, d, u), v);
}

double value_noise_1d(double x, uint32_t seed) {
    double fx = std::floor(x);
    int32_t ix = static_cast<int32_t>(fx);
    return mix(hash_unit(ix, 0, seed), hash_unit(ix + 1, 0, seed), fade(x - fx));
}

double fractal_noise(double x, double y, uint32_t seed, int octaves, double gain) {
    double sum = 0.0;
    double weight = 1.0;
    double total = 0.0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave is turned and offset a little so lattice lines never
        // stack up across octaves.
        double rx = x * 0.8 - y * 0.6 + o * 17.31;
        // The turn uses a 3-4-5 rotation, which keeps distances. Each octave also gets its own
        // seed, and the sum is divided by the total weight. For example, 3 octaves at gain 0.5
        // have weights 1, 0.5 and 0.25, which total 1.75.
        double ry = x * 0.6 + y * 0.8 - o * 9.77;
        sum += weight * value_noise(rx, ry, seed + static_cast<uint32_t>(o) * 1013u);
        total += weight;
        weight *= gain;
        x *= 2.0;
        y *= 2.0;
    }
    return sum / total;
}

double fractal_noise_1d(double x, uint32_t seed, int octaves, double gain) {
    double sum = 0.0;
    double weight = 1.0;
    double total = 0.0;
    for (int o = 0; o < octaves; ++o) {
        // The offset of 31.7 per octave and a seed step of 7919 keep octaves from sharing lattice
        // values.
        sum += weight * value_noise_1d(x + o * 31.7, seed + static_cast<uint32_t>(o) * 7919u);
        total += weight;
        weight *= gain;
        x *= 2.0;
    }
    return sum / total;
}

CellDistances cell_noise(double x, double y, uint32_t seed) {
    double fx = std::floor(x);
    double fy = std::floor(y);
    int32_t ix = static_cast<int32_t>(fx);
    int32_t iy = static_cast<int32_t>(fy);
    // The 1e9 starting values are replaced by the first two of the nine candidate points.
    double best = 1e9;
    double second = 1e9;
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            int32_t cx = ix + dx;
            int32_t cy = iy + dy;
            // Each feature point lies 0.1..0.9 of the way across its own cell. Only the 3x3 cells
            // around the point's cell are searched.
            double px = cx + 0.1 + 0.8 * hash_unit(cx, cy, seed);
            double py = cy + 0.1 + 0.8 * hash_unit(cx, cy, seed ^ 0x5BD1E995u);
            double ex = px - x;
            double ey = py - y;
            double d2 = ex * ex + ey * ey;
            // A new nearest point pushes the old nearest down to second, so second never comes out
            // smaller than best.
            if (d2 < best) {
                second = best;
                best = d2;
            } else if (d2 < second) {
                second = d2;
            }
        }
    }
    return {std::sqrt(best), std::sqrt(second)};
}

double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

double smoothstep(double edge0, double edge1, double v) {
    double t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

double mix(double a, double b, double t) { return a + (b - a) * t; }
