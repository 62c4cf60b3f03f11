#include "capture/frame_to_rgb.h"

#include <algorithm>

void frame_to_rgb(const uint8_t* pixels, const uint8_t* palette, int scale, uint8_t* rgb) {
    uint8_t colours[256][3];
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) colours[i][c] = widen_dac_value(static_cast<uint8_t>(palette[i * 3 + c] & 63));

    const int out_width = rgb_frame_width(scale);
    const int out_height = rgb_frame_height(scale);
    const size_t out_row_bytes = static_cast<size_t>(out_width) * 3;
    // Heights in fifths of an output row: a source row is 6K fifths tall, an
    // output row 5.
    const int source_row_fifths = 6 * scale;

    for (int y = 0; y < out_height; ++y) {
        const int top = 5 * y;
        const int bottom = top + 5;
        const int first = top / source_row_fifths;
        const int first_weight = std::min(bottom, (first + 1) * source_row_fifths) - top;
        // A source row is taller than an output row, so at most two meet it.
        const int second = std::min(first + 1, frame_height - 1);
        const int second_weight = 5 - first_weight;

        const uint8_t* row_a = pixels + first * frame_width;
        const uint8_t* row_b = pixels + second * frame_width;
        uint8_t* out = rgb + static_cast<size_t>(y) * out_row_bytes;
        for (int x = 0; x < frame_width; ++x) {
            const uint8_t* a = colours[row_a[x]];
            const uint8_t* b = colours[row_b[x]];
            uint8_t mixed[3];
            for (int c = 0; c < 3; ++c)
                mixed[c] = static_cast<uint8_t>((a[c] * first_weight + b[c] * second_weight + 2) / 5);
            for (int k = 0; k < scale; ++k) {
                out[0] = mixed[0];
                out[1] = mixed[1];
                out[2] = mixed[2];
                out += 3;
            }
        }
    }
}
