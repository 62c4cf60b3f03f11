#pragma once
// A palette laid out like the demo's pictures: 0..127 black to white through
// cyan (green = blue, red lower), 128..255 black to white through red (green
// = blue, red higher), 6-bit values.  Neighbours mostly come in identical
// pairs; black is at 0, 1, 128 and 129, white only at 127 and 255.
#include <cstdint>

inline int ramp_level(int i) { return i == 127 ? 63 : (i < 126 ? i / 2 : 62); }

inline void make_ramp_palette(uint8_t palette[768]) {
    for (int i = 0; i < 128; ++i) {
        int level = ramp_level(i);
        int low = level * level / 63;
        uint8_t* cyan = palette + 3 * i;
        cyan[0] = uint8_t(low);
        cyan[1] = cyan[2] = uint8_t(level);
        uint8_t* red = palette + 3 * (128 + i);
        red[0] = uint8_t(level);
        red[1] = red[2] = uint8_t(low);
    }
}
