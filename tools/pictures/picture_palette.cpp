#include "tools/pictures/picture_palette.h"

#include <cmath>

namespace {

// t in 0..1 to an 8-bit value on the 6-bit grid (0, 4, ..., 252).
uint8_t dac_value(double t) {
    long level = std::lround(t * 63.0);
    if (level < 0) level = 0;
    if (level > 63) level = 63;
    return static_cast<uint8_t>(level * 4);
}

void set_entry(uint8_t* palette, int index, double red, double green_blue) {
    palette[index * 3 + 0] = dac_value(red);
    palette[index * 3 + 1] = dac_value(green_blue);
    palette[index * 3 + 2] = dac_value(green_blue);
}

}  // namespace

void make_picture_palette(uint8_t palette[palette_bytes]) {
    for (int i = 0; i < 128; ++i) {
        double t = i / 127.0;
        // Water: green and blue come up early and stay ahead of red, which
        // only catches up in the highlights, so the mid tones read as clear
        // cyan water and the top end washes out to white.
        double cyan = std::pow(t, 0.82);
        double red = std::pow(t, 2.1) * 0.92 + std::pow(t, 12.0) * 0.08;
        set_entry(palette, i, red, cyan);
        // Fish: red rises fast from black into a deep, warm red, green and
        // blue follow late, so the body glows red and its hot spots go pink
        // to white.
        double warm = 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - 0.35 * t);
        double pale = std::pow(t, 2.6);
        set_entry(palette, 128 + i, warm, pale);
    }
}
