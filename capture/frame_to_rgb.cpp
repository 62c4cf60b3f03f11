#include "capture/frame_to_rgb.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

// The source pixels one output pixel covers along one axis, and how much of
// each: an output step is `out_units` long, a source pixel `source_units`.
struct Tap {
    int index;
    int weight;
};
struct AxisTaps {
    std::vector<int> first;  // per output position: its first tap in `taps`
    std::vector<Tap> taps;
};

AxisTaps axis_taps(int out_count, int out_units, int source_count, int source_units) {
    AxisTaps axis;
    axis.first.reserve(static_cast<size_t>(out_count) + 1);
    for (int o = 0; o < out_count; ++o) {
        axis.first.push_back(static_cast<int>(axis.taps.size()));
        const int64_t top = int64_t{o} * out_units;
        const int64_t bottom = top + out_units;
        for (int64_t s = top / source_units; s * source_units < bottom && s < source_count; ++s) {
            const int64_t from = std::max(top, s * source_units);
            const int64_t to = std::min(bottom, (s + 1) * source_units);
            axis.taps.push_back(Tap{static_cast<int>(s), static_cast<int>(to - from)});
        }
    }
    axis.first.push_back(static_cast<int>(axis.taps.size()));
    return axis;
}

// A finer screen: the general area mean.  Columns: an output column is
// `detail` units, a screen column `scale`; rows: an output row 5 x detail,
// a screen row 6 x scale.
template <PixelLayout layout>
void convert_finer(const uint8_t* pixels, const Colours& colours, int scale, int detail, uint8_t* out) {
    const int width = frame_width * detail;
    const int height = frame_height * detail;
    const AxisTaps across = axis_taps(rgb_frame_width(scale), detail, width, scale);
    const AxisTaps down = axis_taps(rgb_frame_height(scale), 5 * detail, height, 6 * scale);
    const int total = detail * 5 * detail;
    for (int y = 0; y < rgb_frame_height(scale); ++y) {
        for (int x = 0; x < rgb_frame_width(scale); ++x) {
            int sum[3] = {0, 0, 0};
            for (int r = down.first[y]; r < down.first[y + 1]; ++r) {
                const uint8_t* row = pixels + static_cast<size_t>(down.taps[r].index) * width;
                for (int c = across.first[x]; c < across.first[x + 1]; ++c) {
                    const int w = down.taps[r].weight * across.taps[c].weight;
                    const uint8_t* rgb = colours[row[across.taps[c].index]];
                    for (int k = 0; k < 3; ++k) sum[k] += rgb[k] * w;
                }
            }
            uint8_t mixed[3];
            for (int k = 0; k < 3; ++k) mixed[k] = static_cast<uint8_t>((sum[k] + total / 2) / total);
            out = put_pixel<layout>(out, mixed, 1);
        }
    }
}

}  // namespace

void frame_to_rgb(const uint8_t* pixels, const uint8_t* palette, int scale, uint8_t* rgb, int detail) {
    frame_to_pixels(pixels, palette, scale, PixelLayout::rgb24, rgb, detail);
}

void frame_to_pixels(const uint8_t* pixels, const uint8_t* palette, int scale, PixelLayout layout, uint8_t* out,
                     int detail) {
    Colours colours;
    widen_palette(palette, colours);
    if (detail > 1) {
        if (layout == PixelLayout::bgr0)
            convert_finer<PixelLayout::bgr0>(pixels, colours, scale, detail, out);
        else
            convert_finer<PixelLayout::rgb24>(pixels, colours, scale, detail, out);
        return;
    }
    if (layout == PixelLayout::bgr0)
        convert<PixelLayout::bgr0>(pixels, colours, scale, out);
    else
        convert<PixelLayout::rgb24>(pixels, colours, scale, out);
}

void screen_to_pixels(const uint8_t* pixels, const uint8_t* palette, PixelLayout layout, uint8_t* out, int detail) {
    Colours colours;
    widen_palette(palette, colours);
    const size_t count = size_t{frame_width} * frame_height * static_cast<size_t>(detail) * static_cast<size_t>(detail);
    for (size_t i = 0; i < count; ++i)
        out = layout == PixelLayout::bgr0 ? put_pixel<PixelLayout::bgr0>(out, colours[pixels[i]], 1)
                                          : put_pixel<PixelLayout::rgb24>(out, colours[pixels[i]], 1);
}
