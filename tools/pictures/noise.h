#pragma once
// Deterministic randomness for the painter: a seeded generator and hashed
// lattice noise.  Everything is integer hashing plus plain arithmetic, so the
// same build paints the same bytes on every run.
#include <cstdint>

// splitmix64: a small generator with a good spread from any seed.
struct Random {
    uint64_t state;
};

uint64_t random_next(Random& random);
double random_unit(Random& random);                       // [0, 1)
double random_range(Random& random, double low, double high);  // [low, high)

uint32_t hash3(int32_t x, int32_t y, uint32_t seed);
double hash_unit(int32_t x, int32_t y, uint32_t seed);    // [0, 1)

// Value noise on the integer lattice with quintic fade; result in [0, 1].
double value_noise(double x, double y, uint32_t seed);
double value_noise_1d(double x, uint32_t seed);

// Sums of octaves, each at twice the frequency and `gain` times the weight of
// the one before, normalised to [0, 1].
double fractal_noise(double x, double y, uint32_t seed, int octaves, double gain);
double fractal_noise_1d(double x, uint32_t seed, int octaves, double gain);

// Cellular noise: distances to the nearest and second-nearest jittered
// feature point (one per lattice cell).
struct CellDistances {
    double nearest;
    double second;
};
CellDistances cell_noise(double x, double y, uint32_t seed);

double clamp01(double v);
double smoothstep(double edge0, double edge1, double v);
double mix(double a, double b, double t);
