/*
 * Builds and combines the scene's 4x4 double matrices: a rotation and translation from int32
 * angles and a 16.16 position, an inverse by Gauss-Jordan elimination, a product, and the
 * application of a matrix to points and to directions. Each operation sums in a fixed,
 * parenthesised order.
 */
#include "scene/math3d.h"

#include "numeric/exact_math.h"

namespace {

constexpr double pi = 3.141592653589793;

// 2^32 per turn -> radians.
double angle_to_radians(int32_t angle) { return angle * pi / 2147483648.0; }

// Used to seed the inverse, so that it receives the same row operations as the input.
void set_identity(Matrix4d& m) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) m.m[r][c] = r == c ? 1.0 : 0.0;
    }
}

void swap_rows(Matrix4d& m, int a, int b) {
    for (int c = 0; c < 4; ++c) {
        const double t = m.m[a][c];
        m.m[a][c] = m.m[b][c];
        m.m[b][c] = t;
    }
}

}  // namespace

// Sines and cosines come from exact_sin and exact_cos. With all three angles 0 this gives the
// identity rotation. With heading 1073741824 (a quarter turn) and the other angles 0, row 0
// becomes (0, 0, 1) and row 2 becomes (-1, 0, 0), so x' = z and z' = -x.
void matrix_from_angles(const EulerAngles& angles, const Vec3i& position, Matrix4d& out) {
    const double a = angle_to_radians(angles.pitch);
    const double b = angle_to_radians(angles.heading);
    const double c = angle_to_radians(angles.roll);
    const double sa = exact_sin(a), ca = exact_cos(a);
    const double sb = exact_sin(b), cb = exact_cos(b);
    const double sc = exact_sin(c), cc = exact_cos(c);

    out.m[0][0] = sb * sa * sc + cb * cc;
    out.m[0][1] = sb * sa * cc - cb * sc;
    out.m[0][2] = sb * ca;
    out.m[0][3] = position.x;

    out.m[1][0] = sc * ca;
    out.m[1][1] = cc * ca;
    out.m[1][2] = -sa;
    out.m[1][3] = position.y;

    out.m[2][0] = cb * sa * sc - sb * cc;
    out.m[2][1] = cb * sa * cc + sb * sc;
    out.m[2][2] = cb * ca;
    out.m[2][3] = position.z;

    out.m[3][0] = 0.0;
    out.m[3][1] = 0.0;
    out.m[3][2] = 0.0;
    out.m[3][3] = 1.0;
}

// Every row operation on w is repeated on out. Once w has been reduced to the identity, out holds
// the inverse.
void matrix_invert(const Matrix4d& in, Matrix4d& out) {
    Matrix4d w = in;
    set_identity(out);

    for (int k = 0; k < 4; ++k) {
        // A zero pivot is replaced by the first lower row that is nonzero in column k. Both
        // matrices are swapped so that they stay in step.
        if (w.m[k][k] == 0.0) {
            int r = k + 1;
            while (r < 4 && w.m[r][k] == 0.0) ++r;
            // Singular: nothing to pivot on, so leave this column unreduced
            // rather than divide by zero.  No caller passes such a matrix.
            if (r == 4) continue;
            swap_rows(w, k, r);
            swap_rows(out, k, r);
        }
        const double p = w.m[k][k];
        for (int c = 0; c < 4; ++c) {
            w.m[k][c] = w.m[k][c] / p;
            out.m[k][c] = out.m[k][c] / p;
        }
        // Clears column k below the pivot. After this pass w is upper triangular with ones on its
        // diagonal.
        for (int i = k + 1; i < 4; ++i) {
            const double f = w.m[i][k];
            for (int c = 0; c < 4; ++c) {
                w.m[i][c] = w.m[i][c] - f * w.m[k][c];
                out.m[i][c] = out.m[i][c] - f * out.m[k][c];
            }
        }
    }

    // Back substitution from row 2 upwards. Row 3 needs none, and the lower rows each step uses
    // are already reduced.
    for (int k = 2; k >= 0; --k) {
        for (int i = k + 1; i < 4; ++i) {
            const double f = w.m[k][i];
            for (int c = 0; c < 4; ++c) {
                w.m[k][c] = w.m[k][c] - f * w.m[i][c];
                out.m[k][c] = out.m[k][c] - f * out.m[i][c];
            }
        }
    }
}

// Reads a and b while writing out, one entry at a time.
void matrix_multiply(const Matrix4d& a, const Matrix4d& b, Matrix4d& out) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum = sum + a.m[i][k] * b.m[k][j];
            out.m[i][j] = sum;
        }
    }
}

// Row 3 of m is never read, so the point's w is taken as 1.
void transform_point(const Matrix4d& m, const Vec3d& v, Vec3d& out) {
    out.x = ((m.m[0][0] * v.x + m.m[0][1] * v.y) + m.m[0][2] * v.z) + m.m[0][3];
    out.y = ((m.m[1][0] * v.x + m.m[1][1] * v.y) + m.m[1][2] * v.z) + m.m[1][3];
    out.z = ((m.m[2][0] * v.x + m.m[2][1] * v.y) + m.m[2][2] * v.z) + m.m[2][3];
}

void transform_direction(const Matrix4d& m, const Vec3d& v, Vec3d& out) {
    out.x = (m.m[0][0] * v.x + m.m[0][1] * v.y) + m.m[0][2] * v.z;
    out.y = (m.m[1][0] * v.x + m.m[1][1] * v.y) + m.m[1][2] * v.z;
    out.z = (m.m[2][0] * v.x + m.m[2][1] * v.y) + m.m[2][2] * v.z;
}

int32_t int_max(int32_t a, int32_t b) { return a > b ? a : b; }
