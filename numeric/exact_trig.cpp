// sin, cos and atan2, ported from musl libc 1.2.3 (src/math: sin.c, cos.c,
// __sin.c, __cos.c, __rem_pio2.c, __rem_pio2_large.c, atan.c, atan2.c), which
// has them from FreeBSD's msun, which has them from Sun's fdlibm.  The
// arithmetic is unchanged, operation for operation; what changed: C++ names,
// no floating-point exception flags raised on purpose, one quiet NaN for
// every NaN result, and only the double-precision path of the large
// argument reduction.
//
// musl libc: Copyright (c) 2005-2020 Rich Felker, et al.
//
// Permission is hereby granted, free of charge, to any person obtaining
// a copy of this software and associated documentation files (the
// "Software"), to deal in the Software without restriction, including
// without limitation the rights to use, copy, modify, merge, publish,
// distribute, sublicense, and/or sell copies of the Software, and to
// permit persons to whom the Software is furnished to do so, subject to
// the following conditions:
//
// The above copyright notice and this permission notice shall be
// included in all copies or substantial portions of the Software.
//
// THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND,
// EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
// MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.
// IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY
// CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT,
// TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE
// SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.
//
// The functions themselves (each of the files named above):
/*
 * ====================================================
 * Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
 *
 * Developed at SunPro, a Sun Microsystems, Inc. business.
 * Permission to use, copy, modify, and distribute this
 * software is freely granted, provided that this notice
 * is preserved.
 * ====================================================
 */
// __rem_pio2 (reduce_pi_over_2 here) was optimized by Bruce D. Evans.

#include "numeric/exact_math.h"

#include <cmath>  // floor, ldexp, fabs: exact by IEEE, so any library gives the same
#include <cstdint>
#include <limits>

#include "numeric/double_bits.h"

namespace {

using numeric_bits::bits_of;
using numeric_bits::from_bits;
using numeric_bits::quiet_nan;

uint32_t high_word(double x) { return static_cast<uint32_t>(bits_of(x) >> 32); }
uint32_t low_word(double x) { return static_cast<uint32_t>(bits_of(x)); }

// ---- sin and cos on [-pi/4, pi/4], x + y the argument (y its tail) ----

constexpr double S1 = -1.66666666666666324348e-01;  // 0xBFC55555, 0x55555549
constexpr double S2 = 8.33333333332248946124e-03;   // 0x3F811111, 0x1110F8A6
constexpr double S3 = -1.98412698298579493134e-04;  // 0xBF2A01A0, 0x19C161D5
constexpr double S4 = 2.75573137070700676789e-06;   // 0x3EC71DE3, 0x57B1FE7D
constexpr double S5 = -2.50507602534068634195e-08;  // 0xBE5AE5E6, 0x8A2B9CEB
constexpr double S6 = 1.58969099521155010221e-10;   // 0x3DE5D93A, 0x5ACFD57C

// Degree 13 odd polynomial, |error| <= 2^-58 relative; y_is_zero skips the
// tail's correction.
double kernel_sin(double x, double y, bool y_is_zero) {
    const double z = x * x;
    const double w = z * z;
    const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
    const double v = z * x;
    if (y_is_zero) return x + v * (S1 + z * r);
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

constexpr double C1 = 4.16666666666666019037e-02;   // 0x3FA55555, 0x5555554C
constexpr double C2 = -1.38888888888741095749e-03;  // 0xBF56C16C, 0x16C15177
constexpr double C3 = 2.48015872894767294178e-05;   // 0x3EFA01A0, 0x19CB1590
constexpr double C4 = -2.75573143513906633035e-07;  // 0xBE927E4F, 0x809C52AD
constexpr double C5 = 2.08757232129817482790e-09;   // 0x3E21EE9E, 0xBDB4B1C4
constexpr double C6 = -1.13596475577881948265e-11;  // 0xBDA8FAE9, 0xBE8838D4

// 1 - x^2/2 + degree 14 even polynomial; w + tmp carries 1 - x^2/2 exactly.
double kernel_cos(double x, double y) {
    const double z = x * x;
    double w = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const double hz = 0.5 * z;
    w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// ---- argument reduction of huge arguments (|x| >= 2^20 pi/2) ----

// 2/pi in 24-bit pieces: enough for every double.
constexpr int32_t two_over_pi[] = {
    0xA2F983, 0x6E4E44, 0x1529FC, 0x2757D1, 0xF534DD, 0xC0DB62, 0x95993C, 0x439041, 0xFE5163, 0xABDEBB, 0xC561B7,
    0x246E3A, 0x424DD2, 0xE00649, 0x2EEA09, 0xD1921C, 0xFE1DEB, 0x1CB129, 0xA73EE8, 0x8235F5, 0x2EBB44, 0x84E99C,
    0x7026B4, 0x5F7E41, 0x3991D6, 0x398353, 0x39F49C, 0x845F8B, 0xBDF928, 0x3B1FF8, 0x97FFDE, 0x05980F, 0xEF2F11,
    0x8B5A0A, 0x6D1F6D, 0x367ECF, 0x27CB09, 0xB74F46, 0x3F669E, 0x5FEA2D, 0x7527BA, 0xC7EBE5, 0xF17B3D, 0x0739F7,
    0x8A5292, 0xEA6BFB, 0x5FB11F, 0x8D5D08, 0x560330, 0x46FC7B, 0x6BABF0, 0xCFBC20, 0x9AF436, 0x1DA9E3, 0x91615E,
    0xE61B08, 0x659985, 0x5F14A0, 0x68408D, 0xFFD880, 0x4D7327, 0x310606, 0x1556CA, 0x73A8C9, 0x60E27B, 0xC08C6B,
};

// pi/2 in pieces of 24 bits.
constexpr double pi_over_2_pieces[] = {
    1.57079625129699707031e+00,  // 0x3FF921FB, 0x40000000
    7.54978941586159635335e-08,  // 0x3E74442D, 0x00000000
    5.39030252995776476554e-15,  // 0x3CF84698, 0x80000000
    3.28200341580791294123e-22,  // 0x3B78CC51, 0x60000000
    1.27065575308067607349e-29,  // 0x39F01B83, 0x80000000
    1.22933308981111328932e-36,  // 0x387A2520, 0x40000000
    2.73370053816464559624e-44,  // 0x36E38222, 0x80000000
    2.16741683877804819444e-51,  // 0x3569F31D, 0x00000000
};

// x[0..nx-1]: the positive argument in 24-bit pieces, x[0] scaled by 2^e0.
// y[0] + y[1] = the argument - n pi/2 to 53 bits; returns n mod 8.  The
// product with 2/pi skips the part known to be a multiple of 8, so the
// work does not grow with the exponent.
int reduce_large(const double* x, double* y, int e0, int nx) {
    constexpr int jk = 4;  // jk + 1 pieces of 2/pi to start with (double precision)
    // Zeroed only for the compiler's sake: every entry read is written first.
    int32_t iq[20]{};
    double f[20]{}, fq[20]{}, q[20]{};
    const int jp = jk;

    const int jx = nx - 1;
    int jv = (e0 - 3) / 24;
    if (jv < 0) jv = 0;
    int q0 = e0 - 24 * (jv + 1);

    // f[0..jx+jk] = two_over_pi[jv-jx..jv+jk]
    int j = jv - jx;
    const int m = jx + jk;
    for (int i = 0; i <= m; i++, j++) f[i] = j < 0 ? 0.0 : static_cast<double>(two_over_pi[j]);

    for (int i = 0; i <= jk; i++) {
        double fw = 0.0;
        for (j = 0; j <= jx; j++) fw += x[j] * f[jx + i - j];
        q[i] = fw;
    }

    int jz = jk;
    int n, ih;
    double z;
    for (;;) {
        // q[] into 24-bit integers, last first
        int i;
        z = q[jz];
        for (i = 0, j = jz; j > 0; i++, j--) {
            const double fw = static_cast<double>(static_cast<int32_t>(0x1p-24 * z));
            iq[i] = static_cast<int32_t>(z - 0x1p24 * fw);
            z = q[j - 1] + fw;
        }

        z = std::ldexp(z, q0);
        z -= 8.0 * std::floor(z * 0.125);  // drop multiples of 8
        n = static_cast<int32_t>(z);
        z -= static_cast<double>(n);
        ih = 0;
        if (q0 > 0) {  // iq[jz-1] holds bits of n
            i = iq[jz - 1] >> (24 - q0);
            n += i;
            iq[jz - 1] -= i << (24 - q0);
            ih = iq[jz - 1] >> (23 - q0);
        } else if (q0 == 0) {
            ih = iq[jz - 1] >> 23;
        } else if (z >= 0.5) {
            ih = 2;
        }

        if (ih > 0) {  // fraction >= 0.5: take 1 - fraction
            n += 1;
            int carry = 0;
            for (i = 0; i < jz; i++) {
                j = iq[i];
                if (carry == 0) {
                    if (j != 0) {
                        carry = 1;
                        iq[i] = 0x1000000 - j;
                    }
                } else {
                    iq[i] = 0xffffff - j;
                }
            }
            if (q0 == 1) iq[jz - 1] &= 0x7fffff;
            if (q0 == 2) iq[jz - 1] &= 0x3fffff;
            if (ih == 2) {
                z = 1.0 - z;
                if (carry != 0) z -= std::ldexp(1.0, q0);
            }
        }

        // All bits cancelled so far: take more pieces of 2/pi.
        if (z != 0.0) break;
        j = 0;
        for (i = jz - 1; i >= jk; i--) j |= iq[i];
        if (j != 0) break;
        int k = 1;
        while (iq[jk - k] == 0) k++;
        for (i = jz + 1; i <= jz + k; i++) {
            f[jx + i] = static_cast<double>(two_over_pi[jv + i]);
            double fw = 0.0;
            for (j = 0; j <= jx; j++) fw += x[j] * f[jx + i - j];
            q[i] = fw;
        }
        jz += k;
    }

    if (z == 0.0) {  // chop off zero pieces
        jz -= 1;
        q0 -= 24;
        while (iq[jz] == 0) {
            jz--;
            q0 -= 24;
        }
    } else {  // split z into 24-bit pieces if needed
        z = std::ldexp(z, -q0);
        if (z >= 0x1p24) {
            const double fw = static_cast<double>(static_cast<int32_t>(0x1p-24 * z));
            iq[jz] = static_cast<int32_t>(z - 0x1p24 * fw);
            jz += 1;
            q0 += 24;
            iq[jz] = static_cast<int32_t>(fw);
        } else {
            iq[jz] = static_cast<int32_t>(z);
        }
    }

    double fw = std::ldexp(1.0, q0);
    for (int i = jz; i >= 0; i--) {
        q[i] = fw * static_cast<double>(iq[i]);
        fw *= 0x1p-24;
    }

    for (int i = jz; i >= 0; i--) {
        fw = 0.0;
        for (int k = 0; k <= jp && k <= jz - i; k++) fw += pi_over_2_pieces[k] * q[i + k];
        fq[jz - i] = fw;
    }

    fw = 0.0;
    for (int i = jz; i >= 0; i--) fw += fq[i];
    y[0] = ih == 0 ? fw : -fw;
    fw = fq[0] - fw;
    for (int i = 1; i <= jz; i++) fw += fq[i];
    y[1] = ih == 0 ? fw : -fw;
    return n & 7;
}

// ---- argument reduction: y[0] + y[1] = x - n pi/2, |y| <= about pi/4 ----

constexpr double to_int = 1.5 / std::numeric_limits<double>::epsilon();
constexpr double pi_over_4 = 0x1.921fb54442d18p-1;
constexpr double two_over_pi_53 = 6.36619772367581382433e-01;  // 0x3FE45F30, 0x6DC9C883
constexpr double pio2_1 = 1.57079632673412561417e+00;          // first 33 bits of pi/2
constexpr double pio2_1t = 6.07710050650619224932e-11;         // pi/2 - pio2_1
constexpr double pio2_2 = 6.07710050630396597660e-11;          // second 33 bits of pi/2
constexpr double pio2_2t = 2.02226624879595063154e-21;         // pi/2 - (pio2_1 + pio2_2)
constexpr double pio2_3 = 2.02226624871116645580e-21;          // third 33 bits of pi/2
constexpr double pio2_3t = 8.47842766036889956997e-32;         // pi/2 - (pio2_1 + pio2_2 + pio2_3)

// For |x| > about pi/4; returns n (its low two bits pick the quadrant).
int reduce_pi_over_2(double x, double* y) {
    const bool negative = bits_of(x) >> 63;
    const uint32_t ix = high_word(x) & 0x7fffffff;

    // Near small multiples of pi/2 (not on them) one subtraction of a
    // 33 + 53-bit pi/2 is exact enough.
    auto near_multiple = [&](int k) {
        if (!negative) {
            const double z = x - k * pio2_1;
            y[0] = z - k * pio2_1t;
            y[1] = (z - y[0]) - k * pio2_1t;
            return k;
        }
        const double z = x + k * pio2_1;
        y[0] = z + k * pio2_1t;
        y[1] = (z - y[0]) + k * pio2_1t;
        return -k;
    };
    bool medium = false;
    if (ix <= 0x400f6a7a) {               // |x| ~<= 5pi/4
        if ((ix & 0xfffff) == 0x921fb) {  // |x| ~= pi/2 or 2pi/2: cancellation
            medium = true;
        } else if (ix <= 0x4002d97c) {  // |x| ~<= 3pi/4
            return near_multiple(1);
        } else {
            return near_multiple(2);
        }
    } else if (ix <= 0x401c463b) {  // |x| ~<= 9pi/4
        if (ix <= 0x4015fdbc) {     // |x| ~<= 7pi/4
            if (ix == 0x4012d97c)
                medium = true;  // |x| ~= 3pi/2
            else
                return near_multiple(3);
        } else {
            if (ix == 0x401921fb)
                medium = true;  // |x| ~= 4pi/2
            else
                return near_multiple(4);
        }
    } else if (ix < 0x413921fb) {  // |x| ~< 2^20 pi/2
        medium = true;
    }

    if (medium) {
        double fn = x * two_over_pi_53 + to_int - to_int;  // rint(x / (pi/2))
        int n = static_cast<int32_t>(fn);
        double r = x - fn * pio2_1;
        double w = fn * pio2_1t;  // first round, good to 85 bits
        if (r - w < -pi_over_4) {
            n--;
            fn--;
            r = x - fn * pio2_1;
            w = fn * pio2_1t;
        } else if (r - w > pi_over_4) {
            n++;
            fn++;
            r = x - fn * pio2_1;
            w = fn * pio2_1t;
        }
        y[0] = r - w;
        const int ex = static_cast<int>(ix >> 20);
        int ey = static_cast<int>(bits_of(y[0]) >> 52 & 0x7ff);
        if (ex - ey > 16) {  // second round, good to 118 bits
            double t = r;
            w = fn * pio2_2;
            r = t - w;
            w = fn * pio2_2t - ((t - r) - w);
            y[0] = r - w;
            ey = static_cast<int>(bits_of(y[0]) >> 52 & 0x7ff);
            if (ex - ey > 49) {  // third round, good to 151 bits: every case
                t = r;
                w = fn * pio2_3;
                r = t - w;
                w = fn * pio2_3t - ((t - r) - w);
                y[0] = r - w;
            }
        }
        y[1] = (r - y[0]) - w;
        return n;
    }

    // Huge: |x| as three 24-bit pieces, scaled to 2^23.
    double z = from_bits((bits_of(x) & (~uint64_t{0} >> 12)) | (uint64_t{0x3ff + 23} << 52));
    double tx[3], ty[2];
    int i;
    for (i = 0; i < 2; i++) {
        tx[i] = static_cast<double>(static_cast<int32_t>(z));
        z = (z - tx[i]) * 0x1p24;
    }
    tx[i] = z;
    while (tx[i] == 0.0) i--;  // the first piece is never zero
    const int n = reduce_large(tx, ty, static_cast<int>(ix >> 20) - (0x3ff + 23), i + 1);
    if (negative) {
        y[0] = -ty[0];
        y[1] = -ty[1];
        return -n;
    }
    y[0] = ty[0];
    y[1] = ty[1];
    return n;
}

// ---- atan ----

constexpr double atan_hi[] = {
    4.63647609000806093515e-01,  // atan(0.5)hi 0x3FDDAC67, 0x0561BB4F
    7.85398163397448278999e-01,  // atan(1.0)hi 0x3FE921FB, 0x54442D18
    9.82793723247329054082e-01,  // atan(1.5)hi 0x3FEF730B, 0xD281F69B
    1.57079632679489655800e+00,  // atan(inf)hi 0x3FF921FB, 0x54442D18
};

constexpr double atan_lo[] = {
    2.26987774529616870924e-17,  // atan(0.5)lo 0x3C7A2B7F, 0x222F65E2
    3.06161699786838301793e-17,  // atan(1.0)lo 0x3C81A626, 0x33145C07
    1.39033110312309984516e-17,  // atan(1.5)lo 0x3C700788, 0x7AF0CBBD
    6.12323399573676603587e-17,  // atan(inf)lo 0x3C91A626, 0x33145C07
};

constexpr double aT[] = {
    3.33333333333329318027e-01,   // 0x3FD55555, 0x5555550D
    -1.99999999998764832476e-01,  // 0xBFC99999, 0x9998EBC4
    1.42857142725034663711e-01,   // 0x3FC24924, 0x920083FF
    -1.11111104054623557880e-01,  // 0xBFBC71C6, 0xFE231671
    9.09088713343650656196e-02,   // 0x3FB745CD, 0xC54C206E
    -7.69187620504482999495e-02,  // 0xBFB3B0F2, 0xAF749A6D
    6.66107313738753120669e-02,   // 0x3FB10D66, 0xA0D03D51
    -5.83357013379057348645e-02,  // 0xBFADDE2D, 0x52DEFD9A
    4.97687799461593236017e-02,   // 0x3FA97B4B, 0x24760DEB
    -3.65315727442169155270e-02,  // 0xBFA2B444, 0x2C6A6C2F
    1.62858201153657823623e-02,   // 0x3F90AD3A, 0xE322DA11
};

// atan(x) = atan(c) + atan((x - c) / (1 + x c)) for c one of 0, 0.5, 1,
// 1.5, infinity by the size of |x|, then an odd polynomial.
double exact_atan(double x) {
    uint32_t ix = high_word(x);
    const bool negative = ix >> 31;
    ix &= 0x7fffffff;
    int id;
    if (ix >= 0x44100000) {  // |x| >= 2^66
        if (std::isnan(x)) return quiet_nan;
        const double z = atan_hi[3] + 0x1p-120f;
        return negative ? -z : z;
    }
    if (ix < 0x3fdc0000) {              // |x| < 0.4375
        if (ix < 0x3e400000) return x;  // |x| < 2^-27
        id = -1;
    } else {
        x = std::fabs(x);
        if (ix < 0x3ff30000) {      // |x| < 1.1875
            if (ix < 0x3fe60000) {  // 7/16 <= |x| < 11/16
                id = 0;
                x = (2.0 * x - 1.0) / (2.0 + x);
            } else {  // 11/16 <= |x| < 19/16
                id = 1;
                x = (x - 1.0) / (x + 1.0);
            }
        } else if (ix < 0x40038000) {  // |x| < 2.4375
            id = 2;
            x = (x - 1.5) / (1.0 + 1.5 * x);
        } else {  // 2.4375 <= |x| < 2^66
            id = 3;
            x = -1.0 / x;
        }
    }
    double z = x * x;
    const double w = z * z;
    // The sum over aT[i] z^(i+1) in its odd and even halves.
    const double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
    const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
    if (id < 0) return x - x * (s1 + s2);
    z = atan_hi[id] - (x * (s1 + s2) - atan_lo[id] - x);
    return negative ? -z : z;
}

constexpr double pi = 3.1415926535897931160E+00;     // 0x400921FB, 0x54442D18
constexpr double pi_lo = 1.2246467991473531772E-16;  // 0x3CA1A626, 0x33145C07

}  // namespace

double exact_sin(double x) {
    const uint32_t ix = high_word(x) & 0x7fffffff;
    if (ix <= 0x3fe921fb) {             // |x| ~< pi/4
        if (ix < 0x3e500000) return x;  // |x| < 2^-26: sin x = x, signed zeros kept
        return kernel_sin(x, 0.0, true);
    }
    if (ix >= 0x7ff00000) return quiet_nan;  // infinity or NaN
    double y[2];
    switch (reduce_pi_over_2(x, y) & 3) {
        case 0:
            return kernel_sin(y[0], y[1], false);
        case 1:
            return kernel_cos(y[0], y[1]);
        case 2:
            return -kernel_sin(y[0], y[1], false);
        default:
            return -kernel_cos(y[0], y[1]);
    }
}

double exact_cos(double x) {
    const uint32_t ix = high_word(x) & 0x7fffffff;
    if (ix <= 0x3fe921fb) {               // |x| ~< pi/4
        if (ix < 0x3e46a09e) return 1.0;  // |x| < 2^-27 sqrt(2)
        return kernel_cos(x, 0.0);
    }
    if (ix >= 0x7ff00000) return quiet_nan;
    double y[2];
    switch (reduce_pi_over_2(x, y) & 3) {
        case 0:
            return kernel_cos(y[0], y[1]);
        case 1:
            return -kernel_sin(y[0], y[1], false);
        case 2:
            return -kernel_cos(y[0], y[1]);
        default:
            return kernel_sin(y[0], y[1], false);
    }
}

double exact_atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return quiet_nan;
    uint32_t ix = high_word(x), iy = high_word(y);
    const uint32_t lx = low_word(x), ly = low_word(y);
    if (((ix - 0x3ff00000) | lx) == 0) return exact_atan(y);  // x = 1
    const uint32_t m = ((iy >> 31) & 1) | ((ix >> 30) & 2);   // 2 sign(x) + sign(y)
    ix &= 0x7fffffff;
    iy &= 0x7fffffff;

    if ((iy | ly) == 0) {  // y = 0
        switch (m) {
            case 0:
            case 1:
                return y;  // atan(+-0, +anything) = +-0
            case 2:
                return pi;  // atan(+0, -anything) = pi
            default:
                return -pi;  // atan(-0, -anything) = -pi
        }
    }
    if ((ix | lx) == 0) return m & 1 ? -pi / 2 : pi / 2;  // x = 0
    if (ix == 0x7ff00000) {                               // x infinite
        if (iy == 0x7ff00000) {
            switch (m) {
                case 0:
                    return pi / 4;
                case 1:
                    return -pi / 4;
                case 2:
                    return 3 * pi / 4;
                default:
                    return -3 * pi / 4;
            }
        }
        switch (m) {
            case 0:
                return 0.0;
            case 1:
                return -0.0;
            case 2:
                return pi;
            default:
                return -pi;
        }
    }
    // |y/x| > 2^64 or y infinite
    if (ix + (64 << 20) < iy || iy == 0x7ff00000) return m & 1 ? -pi / 2 : pi / 2;

    // atan(|y/x|) without underflowing needlessly
    double z;
    if ((m & 2) && iy + (64 << 20) < ix)
        z = 0;  // |y/x| < 2^-64, x < 0
    else
        z = exact_atan(std::fabs(y / x));
    switch (m) {
        case 0:
            return z;  // atan(+, +)
        case 1:
            return -z;  // atan(-, +)
        case 2:
            return pi - (z - pi_lo);  // atan(+, -)
        default:
            return (z - pi_lo) - pi;  // atan(-, -)
    }
}
