#pragma once
// sin, cos, atan2 and pow computed by the program itself, in plain double
// arithmetic (no long double, no fused multiply-add), so that every build
// (Linux, the browser, Windows) gets the same bits for every argument and so
// draws the same pixels.  A platform's C library may round these functions
// differently in the last place; ours do not depend on it.
//
// Errors below 1 unit in the last place (sin, cos, atan2) and 0.54 (pow).
// Every NaN result is the one quiet NaN 0x7ff8000000000000, whatever the
// NaN passed in, so that NaN bits do not depend on the platform either.
double exact_sin(double x);
double exact_cos(double x);
double exact_atan2(double y, double x);
double exact_pow(double x, double y);
