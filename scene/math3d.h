#pragma once
// Double-precision vectors and matrices of the scene.
// Lengths are 16.16 fixed point (one unit = 65536); angles are int32 with
// 2^32 per turn, wrapping.
#include <cmath>
#include <cstdint>

struct Vec3i {
    int32_t x, y, z;  // 16.16
};

struct Vec3d {
    double x, y, z;  // same scale as Vec3i
};

struct EulerAngles {
    int32_t pitch;    // about x
    int32_t heading;  // about y
    int32_t roll;     // about z
};

// Row-major, acting on column vectors; column 3 is the translation.
struct Matrix4d {
    double m[4][4];
};

// Ry(heading) * Rx(pitch) * Rz(roll), translated by position.
void matrix_from_angles(const EulerAngles& angles, const Vec3i& position, Matrix4d& out);
// Gauss-Jordan without pivot search; rows are exchanged only on a zero pivot.
void matrix_invert(const Matrix4d& in, Matrix4d& out);
// out = a * b; out must be distinct from a and b.
void matrix_multiply(const Matrix4d& a, const Matrix4d& b, Matrix4d& out);
// out = rows 0..2 of m applied to (v, 1).
void transform_point(const Matrix4d& m, const Vec3d& v, Vec3d& out);
// out = upper-left 3x3 of m applied to v.
void transform_direction(const Matrix4d& m, const Vec3d& v, Vec3d& out);
int32_t int_max(int32_t a, int32_t b);

// Truncation toward zero into int32 for values that may lie outside its range.
// Modulo 2^32 (for angles); NaN and infinities give 0.
inline int32_t trunc_wrapped(double value) {
    if (!std::isfinite(value)) return 0;
    // Beyond the int64 range, reduce modulo 2^32 first (fmod is exact).
    if (!(std::fabs(value) < 9223372036854775808.0)) value = std::fmod(value, 4294967296.0);
    const int64_t whole = static_cast<int64_t>(value);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}
// Clamped to INT32_MIN..INT32_MAX (for positions); NaN gives 0.
inline int32_t trunc_saturated(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// int32 arithmetic that wraps modulo 2^32 instead of overflowing.
inline int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrap_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t wrap_mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
