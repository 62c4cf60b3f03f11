// The built-in maths beside the C library's, per call, over arguments of the
// demo's own ranges (the wave phases, the fish's directions, the light
// profile's cos^1.5): what building them in costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "numeric/exact_math.h"

namespace {

constexpr int argument_count = 4096;

// Fixed pseudo-random points in [lo, hi), the same every run.
std::vector<double> spread(double lo, double hi, uint64_t seed) {
    std::vector<double> out(argument_count);
    for (double& v : out) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        v = lo + (hi - lo) * (static_cast<double>(seed >> 11) * 0x1p-53);
    }
    return out;
}

template <double (*f)(double)>
void unary(benchmark::State& state) {
    const auto args = spread(0.0, 6.283185307179586, 1);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(args[i]));
        i = (i + 1) % argument_count;
    }
}

template <double (*f)(double, double)>
void directions(benchmark::State& state) {
    const auto y = spread(-2147483648.0, 2147483648.0, 2), x = spread(-2147483648.0, 2147483648.0, 3);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(y[i], x[i]));
        i = (i + 1) % argument_count;
    }
}

template <double (*f)(double, double)>
void powers(benchmark::State& state) {
    const auto x = spread(0.0, 1.0, 4);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(x[i], 1.5));
        i = (i + 1) % argument_count;
    }
}

double libc_sin(double x) { return std::sin(x); }
double libc_cos(double x) { return std::cos(x); }
double libc_atan2(double y, double x) { return std::atan2(y, x); }
double libc_pow(double x, double y) { return std::pow(x, y); }

BENCHMARK(unary<exact_sin>)->Name("BM_Math_sin_exact");
BENCHMARK(unary<libc_sin>)->Name("BM_Math_sin_libc");
BENCHMARK(unary<exact_cos>)->Name("BM_Math_cos_exact");
BENCHMARK(unary<libc_cos>)->Name("BM_Math_cos_libc");
BENCHMARK(directions<exact_atan2>)->Name("BM_Math_atan2_exact");
BENCHMARK(directions<libc_atan2>)->Name("BM_Math_atan2_libc");
BENCHMARK(powers<exact_pow>)->Name("BM_Math_pow_exact");
BENCHMARK(powers<libc_pow>)->Name("BM_Math_pow_libc");

}  // namespace
