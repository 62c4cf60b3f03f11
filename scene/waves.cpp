#include "scene/waves.h"

#include <cmath>

#include "numeric/exact_math.h"
#include "scene/camera.h"
#include "scene/tick_count.h"

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr double column_step = 0.05;              // radians per column
constexpr double row_step = 0.09090909090909091;  // radians per row

// The tables track cos(phase) by rotating from the first entry's exact phase
// instead of calling fmod and cos per entry.  How far that can drift from the
// exact formula: |t| <= 715827882, so a column phase before fmod is below
// 2^26 and rounds by at most 2^-28 (3.7e-9); a row phase is below 2^27 and
// rounds by at most 2^-27 (7.5e-9) in the product plus 2^-23 x 0.091
// (1.1e-8) where the row sum crosses 2^30 (t x 1.7 rounds alike for every
// row).  fmod is exact (its multiples of the double 2 pi are off by under
// 1e-15 over these few turns), the rotation itself drifts by about 1e-14
// over 320 entries, and the steps are the same doubles as in the formulas,
// so an entry's phase differs from the exact one by at most twice those
// roundings: a column value (10 x cos) by at most 7.5e-8, a row value
// (1.5 x cos) by at most 5.6e-8 (measured worst: 6.0e-8 and 2.0e-8).  The
// value is monotone in cos, so the truncation can only differ when it lies
// that close to an integer; a result within this margin of one is
// recomputed exactly, so the truncated entries are always those of the
// exact formulas.
constexpr double exact_margin = 1e-6;

// At detail k the phase runs k times slower per (finer) column and row and
// the time counts k times as many of them, so the same wave stands at the
// same place on screen; the amplitude is k finer pixels per original one.
// At k = 1 every factor is 1 and each expression is the original's.
// t is the ripple's clock, a whole number in the original's stepping.
double column_phase(int32_t i, int32_t cx, double t, int32_t k) {
    return std::fmod((static_cast<double>(cx) + i + t * k) * (column_step / k), two_pi);
}

double row_phase(int32_t j, int32_t cy, double t, int32_t k) {
    return std::fmod(((static_cast<double>(cy) + j) + t * 1.7 * k) * (row_step / k), two_pi);
}

double column_value(int32_t i, double cos_phase, int32_t k) {
    return i * 300.0 * 0.003125 + (cos_phase + 1) * (10.0 * k);
}

double row_value(int32_t j, double cos_phase, int32_t k) { return j * 197.0 * 0.005 + (cos_phase + 1) * (1.5 * k); }

// v is never negative here, so its truncation is its floor.
bool near_integer(double v) {
    const double f = v - static_cast<int32_t>(v);
    return f < exact_margin || f > 1.0 - exact_margin;
}

// cos(phase + k * step) for k = 0..count-1 (count a multiple of 4), by four
// interleaved rotations so that they do not wait on each other.
void rotated_cosines(double phase, double step, int count, double* out) {
    const double step_cos = exact_cos(step), step_sin = exact_sin(step);
    double c[4], s[4];
    c[0] = exact_cos(phase);
    s[0] = exact_sin(phase);
    for (int r = 1; r < 4; ++r) {
        c[r] = c[r - 1] * step_cos - s[r - 1] * step_sin;
        s[r] = s[r - 1] * step_cos + c[r - 1] * step_sin;
    }
    const double jump_cos = exact_cos(4 * step), jump_sin = exact_sin(4 * step);
    for (int k = 0; k < count; k += 4) {
        for (int r = 0; r < 4; ++r) {
            out[k + r] = c[r];
            const double next_c = c[r] * jump_cos - s[r] * jump_sin;
            s[r] = s[r] * jump_cos + c[r] * jump_sin;
            c[r] = next_c;
        }
    }
}

int32_t column_entry(int32_t i, int32_t cx, double t, int32_t k) {
    return static_cast<int32_t>(column_value(i, exact_cos(column_phase(i, cx, t, k)), k));
}

int32_t row_entry(int32_t j, int32_t cy, double t, int32_t k) {
    return static_cast<int32_t>(row_value(j, exact_cos(row_phase(j, cy, t, k)), k)) * (320 * k);
}

}  // namespace

int32_t wave_column_entry(int32_t i, int32_t cx, int32_t t, int32_t k) { return column_entry(i, cx, t, k); }

int32_t wave_row_entry(int32_t j, int32_t cy, int32_t t, int32_t k) { return row_entry(j, cy, t, k); }

void wave_tables_update() { wave_tables_update_at(wrap_mul(tick_count.load(), 2) / 3); }

void wave_tables_update_at(double t) {
    const int32_t k = raster.detail;
    const int32_t columns = 320 * k;
    const int32_t rows = 200 * k;
    double cosines[max_screen_width];

    // 320K screen columns over 300K source columns, shifted by 0..20K.
    const int32_t cx = camera_pixel_x();
    rotated_cosines(column_phase(0, cx, t, k), column_step / k, columns, cosines);
    for (int32_t i = 0; i < columns; ++i) {
        const double v = column_value(i, cosines[i], k);
        scene.wave_columns[i] = near_integer(v) ? column_entry(i, cx, t, k) : static_cast<int32_t>(v);
    }

    // 200K screen rows over 197K source rows, shifted by 0..3K; faster and shorter.
    const int32_t cy = -camera_pixel_y();
    rotated_cosines(row_phase(0, cy, t, k), row_step / k, rows, cosines);
    for (int32_t j = 0; j < rows; ++j) {
        const double v = row_value(j, cosines[j], k);
        scene.wave_rows[j] = near_integer(v) ? row_entry(j, cy, t, k) : static_cast<int32_t>(v) * columns;
    }
}
