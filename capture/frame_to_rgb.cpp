#include "capture/frame_to_rgb.h"

#include <algorithm>
#include <cstring>
#include <numeric>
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

// A finer screen: the general area mean, pixel by pixel (the reference for
// convert_finer below).  Columns: an output column is
// `detail` units, a screen column `scale`; rows: an output row 5 x detail,
// a screen row 6 x scale.
template <PixelLayout layout>
void convert_finer_plain(const uint8_t* pixels, const Colours& colours, int scale, int detail, uint8_t* out) {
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

// Red, green and blue side by side in one word, 21 bits each: a weighted sum
// of a whole output pixel stays below 2^17 in every lane (255 x at most
// 8 x 40 units), so sums add and scale all three colours at once and never
// spill into the next lane.
constexpr int lane_bits = 21;
constexpr uint64_t lane_mask = (uint64_t{1} << lane_bits) - 1;

// Divides every weight of an axis by their greatest common divisor.
// Rounding to nearest (half the total added, then floored) gives the same
// result with a total divided by a common factor of all the weights, so the
// sums and the table of quotients shrink; at an output scale equal to the
// detail the weights come down to the fifths of the 1x mix.
int reduce_weights(AxisTaps& axis) {
    int divisor = 0;
    for (const Tap& tap : axis.taps) divisor = std::gcd(divisor, tap.weight);
    if (divisor > 1)
        for (Tap& tap : axis.taps) tap.weight /= divisor;
    return divisor;
}

// What a scale and detail need, made once and kept while they stay.
struct FinerTables {
    int scale = 0;
    int detail = 0;
    AxisTaps across;
    AxisTaps down;
    bool one_to_one = false;            // each output column is one screen column
    std::vector<uint8_t> quotients;     // n -> n / total, rounded to nearest
    std::vector<uint64_t> column_sums;  // one output row summed down, per screen column
};

FinerTables& finer_tables(int scale, int detail) {
    // One per thread: a converter on another thread keeps its own sums.
    thread_local FinerTables tables;
    if (tables.scale == scale && tables.detail == detail) return tables;
    tables.scale = scale;
    tables.detail = detail;
    const int out_width = rgb_frame_width(scale);
    tables.across = axis_taps(out_width, detail, frame_width * detail, scale);
    tables.down = axis_taps(rgb_frame_height(scale), 5 * detail, frame_height * detail, 6 * scale);
    // An output pixel's reduced weights add up to this.
    const int total = detail / reduce_weights(tables.across) * (5 * detail / reduce_weights(tables.down));
    tables.one_to_one = static_cast<int>(tables.across.taps.size()) == out_width;
    for (int x = 0; tables.one_to_one && x < out_width; ++x)
        tables.one_to_one = tables.across.first[x] == x && tables.across.taps[x].index == x;
    tables.quotients.resize(static_cast<size_t>(255 * total) + 1);
    for (int n = 0; n <= 255 * total; ++n)
        tables.quotients[static_cast<size_t>(n)] = static_cast<uint8_t>((n + total / 2) / total);
    tables.column_sums.assign(static_cast<size_t>(frame_width) * static_cast<size_t>(detail), 0);
    return tables;
}

bool same_taps(const AxisTaps& axis, int a, int b) {
    const int count = axis.first[a + 1] - axis.first[a];
    if (count != axis.first[b + 1] - axis.first[b]) return false;
    for (int i = 0; i < count; ++i) {
        const Tap& p = axis.taps[axis.first[a] + i];
        const Tap& q = axis.taps[axis.first[b] + i];
        if (p.index != q.index || p.weight != q.weight) return false;
    }
    return true;
}

template <PixelLayout layout>
uint8_t* put_sum(uint8_t* out, uint64_t sum, const uint8_t* quotients) {
    const uint8_t mixed[3] = {quotients[sum & lane_mask], quotients[(sum >> lane_bits) & lane_mask],
                              quotients[sum >> (2 * lane_bits)]};
    return put_pixel<layout>(out, mixed, 1);
}

// The same area mean as convert_finer_plain, byte for byte, in two passes:
// the rows an output row covers are summed down once per screen column, then
// the columns an output pixel covers are summed across.  Weights are whole
// numbers and the sums exact, so the order of the additions changes nothing.
template <PixelLayout layout>
void convert_finer(const uint8_t* pixels, const Colours& colours, int scale, int detail, uint8_t* out_frame) {
    FinerTables& tables = finer_tables(scale, detail);
    const int width = frame_width * detail;
    const int out_width = rgb_frame_width(scale);
    const int out_height = rgb_frame_height(scale);
    const size_t out_row_bytes = frame_size(out_width, 1, layout);
    uint64_t lanes[256];
    for (int i = 0; i < 256; ++i)
        lanes[i] =
            uint64_t{colours[i][0]} | uint64_t{colours[i][1]} << lane_bits | uint64_t{colours[i][2]} << (2 * lane_bits);
    uint64_t* sums = tables.column_sums.data();
    const uint8_t* quotients = tables.quotients.data();
    const AxisTaps& down = tables.down;
    const int* across_first = tables.across.first.data();
    const Tap* across_taps = tables.across.taps.data();

    for (int y = 0; y < out_height; ++y) {
        uint8_t* out = out_frame + static_cast<size_t>(y) * out_row_bytes;
        if (y > 0 && same_taps(down, y, y - 1)) {
            std::memcpy(out, out - out_row_bytes, out_row_bytes);
            continue;
        }
        const int first = down.first[y];
        const int last = down.first[y + 1];
        if (tables.one_to_one && last - first == 1) {
            // Inside one screen row: the screen's colours as they are.
            const uint8_t* row = pixels + static_cast<size_t>(down.taps[first].index) * width;
            for (int x = 0; x < width; ++x) out = put_pixel<layout>(out, colours[row[x]], 1);
            continue;
        }
        for (int r = first; r < last; ++r) {
            const uint8_t* row = pixels + static_cast<size_t>(down.taps[r].index) * width;
            const auto weight = static_cast<uint64_t>(down.taps[r].weight);
            if (r == first)
                for (int x = 0; x < width; ++x) sums[x] = weight * lanes[row[x]];
            else
                for (int x = 0; x < width; ++x) sums[x] += weight * lanes[row[x]];
        }
        if (tables.one_to_one) {
            for (int x = 0; x < out_width; ++x) out = put_sum<layout>(out, sums[x], quotients);
            continue;
        }
        for (int x = 0; x < out_width; ++x) {
            uint64_t sum = 0;
            for (int c = across_first[x]; c < across_first[x + 1]; ++c)
                sum += static_cast<uint64_t>(across_taps[c].weight) * sums[across_taps[c].index];
            out = put_sum<layout>(out, sum, quotients);
        }
    }
}

}  // namespace

void frame_to_rgb(const uint8_t* pixels, const uint8_t* palette, int scale, uint8_t* rgb, int detail) {
    frame_to_pixels(pixels, palette, scale, PixelLayout::rgb24, rgb, detail);
}

namespace {

// Both converters: the fast one, or with `plain` the reference form at details above 1.
void convert_frame(const uint8_t* pixels, const uint8_t* palette, int scale, PixelLayout layout, uint8_t* out,
                   int detail, bool plain) {
    Colours colours;
    widen_palette(palette, colours);
    auto convert_as = [&]<PixelLayout chosen>() {
        if (detail <= 1)
            convert<chosen>(pixels, colours, scale, out);
        else if (plain)
            convert_finer_plain<chosen>(pixels, colours, scale, detail, out);
        else
            convert_finer<chosen>(pixels, colours, scale, detail, out);
    };
    if (layout == PixelLayout::bgr0)
        convert_as.template operator()<PixelLayout::bgr0>();
    else
        convert_as.template operator()<PixelLayout::rgb24>();
}

}  // namespace

void frame_to_pixels(const uint8_t* pixels, const uint8_t* palette, int scale, PixelLayout layout, uint8_t* out,
                     int detail) {
    convert_frame(pixels, palette, scale, layout, out, detail, false);
}

void frame_to_pixels_plain(const uint8_t* pixels, const uint8_t* palette, int scale, PixelLayout layout, uint8_t* out,
                           int detail) {
    convert_frame(pixels, palette, scale, layout, out, detail, true);
}

void screen_to_pixels(const uint8_t* pixels, const uint8_t* palette, PixelLayout layout, uint8_t* out, int detail) {
    Colours colours;
    widen_palette(palette, colours);
    const size_t count = size_t{frame_width} * frame_height * static_cast<size_t>(detail) * static_cast<size_t>(detail);
    for (size_t i = 0; i < count; ++i)
        out = layout == PixelLayout::bgr0 ? put_pixel<PixelLayout::bgr0>(out, colours[pixels[i]], 1)
                                          : put_pixel<PixelLayout::rgb24>(out, colours[pixels[i]], 1);
}
