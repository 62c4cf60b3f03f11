#include "assets/light_tables.h"

#include <cmath>
#include <vector>

#include "assets/palette.h"
#include "numeric/exact_math.h"

namespace {

constexpr double one_63rd = 0.015873015873015876;
constexpr int centre = 128;

// Brightness of a palette colour, its channels combined like stacked
// translucent layers: 0 for black, 0.984375 for white.
double colour_brightness(const uint8_t* rgb) {
    double v = rgb[0] * one_63rd * 0.75;
    v = v + rgb[1] * one_63rd * 0.75 * (1 - v);
    v = v + rgb[2] * one_63rd * 0.75 * (1 - v);
    return v;
}

// Light level at distance d (0..128) from the peak: cos^1.5 with faint
// concentric ripples down to 30 near d = 80, then a straight fall to 0 at 128.
int light_profile(double d) {
    double a = 2.513274122871834 * d * 0.0078125;  // 0.8 pi d / 128
    double v;
    if (a > 1.570796326794896) {
        v = (2.513274122871834 - a) * 30 / 0.942477796076938;
    } else {
        double ripple = (exact_cos(d * d * 0.005555555555555555) + 1) * 0.1 * 0.5 + 0.9;
        v = ripple * exact_pow(exact_cos(a), 1.5) * 225.999999 + 30;
    }
    return int(v);
}

// A cell's light depends only on dx^2 + dy^2 (0..32768), so each distinct
// squared radius is evaluated once: spot level | ring level << 8, -1 unset.
constexpr int squared_radius_count = 2 * centre * centre + 1;

int light_pair(std::vector<int>& light_by_squared_radius, int squared_radius) {
    int& pair = light_by_squared_radius[static_cast<size_t>(squared_radius)];
    if (pair < 0) {
        double r = std::sqrt(double(squared_radius));
        int spot = light_profile(std::fabs(std::fmod(r + 128, 256) - 128));
        int ring = light_profile(std::fabs(std::fmod(r + 256, 256) - 128));
        pair = spot | ring << 8;
    }
    return pair;
}

}  // namespace

void build_shade_table() {
    double brightness[256];
    for (int c = 0; c < 256; ++c) brightness[c] = colour_brightness(assets.demo_palette + 3 * c);

    for (int s = 0; s < 256; ++s) {
        uint8_t* row = assets.shade_table + s * 256;
        for (int c = 0; c < 256; ++c) {
            double v = brightness[c];
            double x = (1.5 * s + 150 * v - 30) * 0.5 + 0.5 * v * s;
            uint8_t entry;
            if (x < 0)
                entry = 128;
            else if (x > 255)
                entry = 255;
            else
                entry = uint8_t(128 + int(0.5 * x));
            row[c] = entry;
        }
    }
}

void build_light_maps() {
    std::vector<int> light_by_squared_radius(squared_radius_count, -1);
    for (int row = 0; row < 256; ++row) {
        int dy = row - centre;
        for (int column = 0; column < 256; ++column) {
            int dx = column - centre;
            int pair = light_pair(light_by_squared_radius, dx * dx + dy * dy);
            spot_light_map[row * 256 + column] = uint8_t(pair);
            ring_light_map[row * 256 + column] = uint8_t(pair >> 8);
        }
    }
}

void build_light_flip_table() {
    // new row = 128 + trunc(dy w / r) and new column = 128 + trunc(dx w / r)
    // with w = 128 - r.  Negating dx or dy negates its quotient exactly, and
    // swapping them swaps the quotients, so one octant (0 <= b <= a <= 128)
    // gives all eight mirrored cells; mirrors that would fall at coordinate
    // 256 do not exist and are skipped.
    for (int a = 1; a <= centre; ++a) {
        for (int b = 0; b <= a; ++b) {
            double r = std::sqrt(double(a * a + b * b));
            double w = centre - r;
            int ta = int(a * w / r);
            int tb = int(b * w / r);
            const int mirrors[8][4] = {
                // dx, dy, new dx, new dy
                {a, b, ta, tb}, {-a, b, -ta, tb}, {a, -b, ta, -tb}, {-a, -b, -ta, -tb},
                {b, a, tb, ta}, {-b, a, -tb, ta}, {b, -a, tb, -ta}, {-b, -a, -tb, -ta},
            };
            for (const auto& m : mirrors) {
                int column = centre + m[0], row = centre + m[1];
                if (column > 255 || row > 255) continue;
                assets.light_flip_table[row * 256 + column] = uint16_t((centre + m[3]) * 256 + centre + m[2]);
            }
        }
    }
    assets.light_flip_table[centre * 256 + centre] = 0x80FF;  // no direction: row 128, column 255
}
