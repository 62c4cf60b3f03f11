#include "sdl/window_picture.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int source_width = 320;
constexpr int source_height = 200;

}  // namespace

WindowPicture window_picture_for(int destination_width, int destination_height) {
    WindowPicture picture{};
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

void make_window_picture(const uint8_t* pixels, const uint32_t* colours, const WindowPicture& picture,
                         uint8_t* out, int pitch) {
    const int repeat = picture.width / source_width;
    const int64_t height = picture.height;
    // In units of 1/height of a source row: source row r covers
    // [r x height, (r + 1) x height), output row y covers [y x 200, (y + 1) x 200).
    int64_t previous_first = -1;
    int64_t previous_first_weight = -1;
    uint32_t mixed[source_width];
    for (int y = 0; y < picture.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(out + static_cast<int64_t>(y) * pitch);
        const int64_t top = y * int64_t{source_height};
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
        // and the last partly, any between wholly (only when narrower than 200).
        const uint8_t* source = pixels + first * source_width;
        if (first_weight == source_height) {
            for (int x = 0; x < source_width; ++x) mixed[x] = colours[source[x]];
        } else {
            uint32_t sums[3][source_width] = {};
            int64_t row_index = first;
            int64_t covered = 0;  // both spans end together: 200 x height units
            while (covered < source_height) {
                const int64_t weight =
                    std::min(bottom, (row_index + 1) * height) - std::max(top, row_index * height);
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
            for (int x = 0; x < source_width; ++x) {
                const uint32_t red = (sums[0][x] + source_height / 2) / source_height;
                const uint32_t green = (sums[1][x] + source_height / 2) / source_height;
                const uint32_t blue = (sums[2][x] + source_height / 2) / source_height;
                mixed[x] = 0xFF000000u | red << 16 | green << 8 | blue;
            }
        }
        if (repeat == 1) {
            std::memcpy(row, mixed, sizeof mixed);
        } else {
            for (int x = 0; x < source_width; ++x)
                for (int k = 0; k < repeat; ++k) row[x * repeat + k] = mixed[x];
        }
    }
}
