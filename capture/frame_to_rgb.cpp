#include "capture/frame_to_rgb.h"

#include <algorithm>
#include <cstring>

namespace {

using Colours = uint8_t[256][3];

void widen_palette(const uint8_t* palette, Colours& colours) {
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) colours[i][c] = widen_dac_value(static_cast<uint8_t>(palette[i * 3 + c] & 63));
}

// One pixel, `scale` times across, red green blue in the layout's order.
template <PixelLayout layout>
uint8_t* put_pixel(uint8_t* out, const uint8_t* rgb, int scale) {
    for (int k = 0; k < scale; ++k) {
        if constexpr (layout == PixelLayout::bgr0) {
            out[0] = rgb[2];
            out[1] = rgb[1];
            out[2] = rgb[0];
            out[3] = 0;
            out += 4;
        } else {
            out[0] = rgb[0];
            out[1] = rgb[1];
            out[2] = rgb[2];
            out += 3;
        }
    }
    return out;
}

template <PixelLayout layout>
void convert(const uint8_t* pixels, const Colours& colours, int scale, uint8_t* out_frame) {
    const int out_height = rgb_frame_height(scale);
    const size_t out_row_bytes = frame_size(rgb_frame_width(scale), 1, layout);
    // Heights in fifths of an output row: a source row is 6K fifths tall, an
    // output row 5.
    const int source_row_fifths = 6 * scale;
    int previous_first = -1;
    int previous_weight = -1;

    for (int y = 0; y < out_height; ++y) {
        const int top = 5 * y;
        const int bottom = top + 5;
        const int first = top / source_row_fifths;
        const int first_weight = std::min(bottom, (first + 1) * source_row_fifths) - top;
        // A source row is taller than an output row, so at most two meet it.
        const int second = std::min(first + 1, frame_height - 1);
        const int second_weight = 5 - first_weight;
        uint8_t* out = out_frame + static_cast<size_t>(y) * out_row_bytes;

        // Inside a source row the output rows repeat.
        if (first == previous_first && first_weight == previous_weight) {
            std::memcpy(out, out - out_row_bytes, out_row_bytes);
            continue;
        }
        previous_first = first;
        previous_weight = first_weight;

        const uint8_t* row_a = pixels + first * frame_width;
        const uint8_t* row_b = pixels + second * frame_width;
        for (int x = 0; x < frame_width; ++x) {
            const uint8_t* a = colours[row_a[x]];
            if (second_weight == 0) {
                out = put_pixel<layout>(out, a, scale);
                continue;
            }
            const uint8_t* b = colours[row_b[x]];
            uint8_t mixed[3];
            for (int c = 0; c < 3; ++c)
                mixed[c] = static_cast<uint8_t>((a[c] * first_weight + b[c] * second_weight + 2) / 5);
            out = put_pixel<layout>(out, mixed, scale);
        }
    }
}

}  // namespace

void frame_to_rgb(const uint8_t* pixels, const uint8_t* palette, int scale, uint8_t* rgb) {
    frame_to_pixels(pixels, palette, scale, PixelLayout::rgb24, rgb);
}

void frame_to_pixels(const uint8_t* pixels, const uint8_t* palette, int scale, PixelLayout layout, uint8_t* out) {
    Colours colours;
    widen_palette(palette, colours);
    if (layout == PixelLayout::bgr0)
        convert<PixelLayout::bgr0>(pixels, colours, scale, out);
    else
        convert<PixelLayout::rgb24>(pixels, colours, scale, out);
}

void screen_to_pixels(const uint8_t* pixels, const uint8_t* palette, PixelLayout layout, uint8_t* out) {
    Colours colours;
    widen_palette(palette, colours);
    for (int i = 0; i < frame_width * frame_height; ++i)
        out = layout == PixelLayout::bgr0 ? put_pixel<PixelLayout::bgr0>(out, colours[pixels[i]], 1)
                                          : put_pixel<PixelLayout::rgb24>(out, colours[pixels[i]], 1);
}
