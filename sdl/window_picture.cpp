#include "sdl/window_picture.h"

#include <algorithm>
#include <cstring>

#include "raster/raster_state.h"

namespace {

constexpr int max_source_width = max_screen_width;

// x / divisor, rounded down, for x * divisor below 2^40: a multiply by the
// divisor's reciprocal, exact in that range (the error of the reciprocal,
// below x / 2^40, stays under the 1 / divisor a quotient's step needs).
struct Divider {
    uint64_t reciprocal;
    explicit Divider(uint32_t divisor) : reciprocal(((uint64_t{1} << 40) + divisor - 1) / divisor) {}
    uint32_t operator()(uint32_t x) const { return static_cast<uint32_t>((x * reciprocal) >> 40); }
};

// Output rows that mix exactly two source rows: weight_a of `a`, the rest of
// `b`, out of `total`, each channel rounded half up.
void mix_two_rows(const uint8_t* a, const uint8_t* b, const uint32_t* colours, uint32_t weight_a, uint32_t total,
                  int count, uint32_t* out) {
    const uint32_t weight_b = total - weight_a;
    const Divider divide(total);
    const uint32_t half = total / 2;
    for (int x = 0; x < count; ++x) {
        const uint32_t ca = colours[a[x]];
        const uint32_t cb = colours[b[x]];
        if (ca == cb) {
            out[x] = ca;
            continue;
        }
        const uint32_t red = divide(((ca >> 16) & 255) * weight_a + ((cb >> 16) & 255) * weight_b + half);
        const uint32_t green = divide(((ca >> 8) & 255) * weight_a + ((cb >> 8) & 255) * weight_b + half);
        const uint32_t blue = divide((ca & 255) * weight_a + (cb & 255) * weight_b + half);
        out[x] = 0xFF000000u | red << 16 | green << 8 | blue;
    }
}

}  // namespace

WindowPicture window_picture_for(int destination_width, int destination_height, int source_width, int source_height) {
    WindowPicture picture{};
    source_width = std::clamp(source_width, 1, max_source_width);
    picture.source_width = source_width;
    picture.source_height = std::max(source_height, 1);
    destination_width = std::max(destination_width, 1);
    picture.height = std::max(destination_height, 1);
    const int repeat = (destination_width + source_width - 1) / source_width;
    if (destination_width % source_width == 0) {
        picture.width = source_width;  // the renderer widens by whole pixels
        picture.smooth = false;
    } else {
        picture.width = source_width * repeat;
        picture.smooth = true;
    }
    return picture;
}

void make_window_picture(const uint8_t* pixels, const uint32_t* colours, const WindowPicture& picture, uint8_t* out,
                         int pitch) {
    const int source_width = picture.source_width;
    const int64_t source_height = picture.source_height;
    const int repeat = picture.width / source_width;
    const int64_t height = picture.height;
    // In units of 1/height of a source row: source row r covers
    // [r x height, (r + 1) x height), output row y covers
    // [y x source_height, (y + 1) x source_height).
    int64_t previous_first = -1;
    int64_t previous_first_weight = -1;
    static uint32_t mixed[max_source_width];
    static uint32_t sums[3][max_source_width];
    for (int y = 0; y < picture.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(out + static_cast<int64_t>(y) * pitch);
        const int64_t top = y * source_height;
        const int64_t bottom = top + source_height;
        const int64_t first = top / height;
        const int64_t first_weight = std::min(bottom, (first + 1) * height) - top;
        if (first == previous_first && first_weight == previous_first_weight) {
            std::memcpy(row, out + static_cast<int64_t>(y - 1) * pitch, static_cast<size_t>(picture.width) * 4);
            continue;
        }
        previous_first = first;
        previous_first_weight = first_weight;

        // The rows this output row covers and how much of it each: the first
        // and the last partly, any between wholly (only when narrower than
        // the source).
        const uint8_t* source = pixels + first * source_width;
        if (first_weight == source_height) {
            for (int x = 0; x < source_width; ++x) mixed[x] = colours[source[x]];
        } else if (first_weight + height >= source_height) {
            // Two rows: the first, and the next for the rest.
            mix_two_rows(source, source + source_width, colours, static_cast<uint32_t>(first_weight),
                         static_cast<uint32_t>(source_height), source_width, mixed);
        } else {
            for (uint32_t* channel : sums) std::fill_n(channel, source_width, 0u);
            int64_t row_index = first;
            int64_t covered = 0;  // both spans end together: source_height x height units
            while (covered < source_height) {
                const int64_t weight = std::min(bottom, (row_index + 1) * height) - std::max(top, row_index * height);
                const uint8_t* from = pixels + row_index * source_width;
                for (int x = 0; x < source_width; ++x) {
                    const uint32_t colour = colours[from[x]];
                    sums[0][x] += static_cast<uint32_t>(weight) * ((colour >> 16) & 255);
                    sums[1][x] += static_cast<uint32_t>(weight) * ((colour >> 8) & 255);
                    sums[2][x] += static_cast<uint32_t>(weight) * (colour & 255);
                }
                covered += weight;
                ++row_index;
            }
            const uint32_t half = static_cast<uint32_t>(source_height / 2);
            const uint32_t total = static_cast<uint32_t>(source_height);
            for (int x = 0; x < source_width; ++x) {
                const uint32_t red = (sums[0][x] + half) / total;
                const uint32_t green = (sums[1][x] + half) / total;
                const uint32_t blue = (sums[2][x] + half) / total;
                mixed[x] = 0xFF000000u | red << 16 | green << 8 | blue;
            }
        }
        if (repeat == 1) {
            std::memcpy(row, mixed, static_cast<size_t>(source_width) * 4);
        } else {
            for (int x = 0; x < source_width; ++x)
                for (int k = 0; k < repeat; ++k) row[x * repeat + k] = mixed[x];
        }
    }
}
