#include "scene/waves.h"

#include <cmath>

#include "scene/camera.h"
#include "scene/tick_count.h"

int32_t wave_columns[320];
int32_t wave_rows[200];

namespace {
constexpr double two_pi = 6.283185307179586;
}

void wave_tables_update() {
    const int32_t t = wrap_mul(tick_count.load(), 2) / 3;

    // 320 screen columns over 300 source columns, shifted by 0..20.
    const int32_t cx = camera_position.x / units_per_background_pixel;
    for (int i = 0; i < 320; ++i) {
        const double phase = std::fmod((static_cast<double>(cx) + i + t) * 0.05, two_pi);
        wave_columns[i] = static_cast<int32_t>(i * 300.0 * 0.003125 + (std::cos(phase) + 1) * 10.0);
    }

    // 200 screen rows over 197 source rows, shifted by 0..3; faster and shorter.
    const int32_t cy = -(camera_position.y / units_per_background_pixel);
    for (int j = 0; j < 200; ++j) {
        const double phase =
            std::fmod(((static_cast<double>(cy) + j) + t * 1.7) * 0.09090909090909091, two_pi);
        wave_rows[j] = static_cast<int32_t>(j * 197.0 * 0.005 + (std::cos(phase) + 1) * 1.5) * 320;
    }
}

void wave_tables_reset() {
    for (int32_t& c : wave_columns) c = 0;
    for (int32_t& r : wave_rows) r = 0;
}
