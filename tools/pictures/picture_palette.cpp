#include "tools/pictures/picture_palette.h"

#include <algorithm>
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

double smoothstep(double edge0, double edge1, double t) {
    double u = std::clamp((t - edge0) / (edge1 - edge0), 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
}

}  // namespace

void make_picture_palette(uint8_t palette[palette_bytes]) {
    for (int i = 0; i < 128; ++i) {
        double t = i / 127.0;
        // Water: green and blue come up slowly, so the lower half of the
        // ramp is deep, dark water (the shade rule sees a brightness of
        // about 0.15 to 0.5 there); red stays far behind and only catches
        // up in the highlights, which wash out to white.
        double cyan = std::pow(t, 1.45);
        double red = std::pow(t, 2.6) * 0.9 + std::pow(t, 12.0) * 0.1;
        set_entry(palette, i, red, cyan);
        // Fish: red rises from black into a strong red by the middle (where
        // the title's letters and most lit fish pixels lie) and on to full
        // red.  Green and blue follow late and stay below half almost to
        // the top, so the lit fish glows red, its light rings salmon,
        // rather than white; they rise to white over the last entries at
        // two DAC steps an entry, the steepest smooth ramp.
        double warm = 0.75 * (1.0 - (1.0 - t) * (1.0 - t)) + 0.25 * smoothstep(0.4, 0.95, t);
        double late = 0.5 * std::pow(t, 2.5);
        double top = 1.0 - 2.0 * (127 - i) / 63.0;
        set_entry(palette, 128 + i, warm, std::max(late, top));
    }
}
