#pragma once
// The bits of a double, for the built-in maths' own files.
#include <cstdint>
#include <cstring>
#include <limits>

namespace numeric_bits {

// Every NaN the built-in functions return: one bit pattern on every platform.
inline constexpr double quiet_nan = std::numeric_limits<double>::quiet_NaN();

// memcpy, not std::bit_cast: the browser build's C++ library lacks it.
inline uint64_t bits_of(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline double from_bits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

}  // namespace numeric_bits
