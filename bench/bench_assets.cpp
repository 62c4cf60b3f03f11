// Start-up work of the assets: unpacking the pictures, the palette remap and
// the shade, light-map and flip tables.  Together they should stay well under
// 5 ms on one core.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "assets/demo_tables.h"
#include "assets/detail_pictures.h"
#include "assets/light_tables.h"
#include "assets/packed_image.h"
#include "assets/palette.h"
#include "assets/pictures.h"
#include "data/detail_data.h"
#include "data/embedded_data.h"

namespace {

// Cyan ramp then red ramp, stored as 8-bit components like the pictures.
void fill_picture_palette(uint8_t* palette) {
    for (int i = 0; i < 128; ++i) {
        int level = i / 2, low = level * level / 63;
        uint8_t cyan[3] = {uint8_t(low), uint8_t(level), uint8_t(level)};
        uint8_t red[3] = {uint8_t(level), uint8_t(low), uint8_t(low)};
        for (int k = 0; k < 3; ++k) {
            palette[3 * i + k] = uint8_t(cyan[k] << 2);
            palette[3 * (128 + i) + k] = uint8_t(red[k] << 2);
        }
    }
}

// Soft shading with a little noise over the cyan half, about as compressible
// as a dithered underwater picture.
std::vector<uint8_t> make_picture(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> picture(image_pixel_offset + size_t(width) * size_t(height));
    ImageHeader header = make_image_header(uint16_t(width), uint16_t(height));
    std::memcpy(picture.data(), &header, sizeof header);
    fill_picture_palette(picture.data() + image_palette_offset);
    uint8_t* pixels = picture.data() + image_pixel_offset;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int shade = 20 + (x + y) / 24 + (x / 40 + y / 30) % 5 + int(rng() % 32 == 0);
            pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t(shade % 128);
        }
    return picture;
}

struct PackedPictures {
    std::vector<uint8_t> background;
    std::vector<uint8_t> font;
};

// The pictures the program carries.
const PackedPictures& packed_pictures() {
    static const PackedPictures packed = [] {
        const auto background = embedded_background_pak();
        const auto font = embedded_font_pak();
        return PackedPictures{{background.begin(), background.end()}, {font.begin(), font.end()}};
    }();
    return packed;
}

void unpack_or_fail(benchmark::State& state, const std::vector<uint8_t>& blob, size_t expected_size,
                    std::vector<uint8_t>& image) {
    if (unpack_image(PackedImage{blob.data(), blob.size()}, expected_size, image) != UnpackResult::ok)
        state.SkipWithError("unpack failed");
}

void BM_unpack_background(benchmark::State& state) {
    const auto& blob = packed_pictures().background;
    std::vector<uint8_t> image;
    for (auto _ : state) {
        unpack_or_fail(state, blob, background_image_size, image);
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["packed_bytes"] = double(blob.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(background_image_size));
}
BENCHMARK(BM_unpack_background)->Unit(benchmark::kMicrosecond);

// The pictures' part of start-up at a detail (the argument): unpacking the 1x
// pictures, then the art of the detail (unpacking it, and above 4 the smooth
// enlargement of the painting at 4).  The start-up at 4 should stay within
// 1 s of the start-up at 1.
void BM_startup_pictures(benchmark::State& state) {
    const int detail = int(state.range(0));
    set_detail_art_source({embedded_detail_background_pak, embedded_detail_font_pak});
    std::vector<uint8_t> background_1x, font_1x, background, font;
    for (auto _ : state) {
        unpack_or_fail(state, packed_pictures().background, background_image_size, background_1x);
        unpack_or_fail(state, packed_pictures().font, font_image_size, font_1x);
        if (!make_detail_pictures(detail, background_1x, font_1x, background, font))
            state.SkipWithError("make_detail_pictures failed");
        benchmark::DoNotOptimize(background.data());
        benchmark::DoNotOptimize(font.data());
    }
    state.counters["picture_bytes"] = double(background.size() + font.size());
}
BENCHMARK(BM_startup_pictures)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);

void BM_pack_background(benchmark::State& state) {
    std::vector<uint8_t> picture;
    unpack_or_fail(state, packed_pictures().background, background_image_size, picture);
    for (auto _ : state) benchmark::DoNotOptimize(pack_image(picture.data(), picture.size()));
}
BENCHMARK(BM_pack_background)->Unit(benchmark::kMicrosecond);

void BM_build_shade_table(benchmark::State& state) {
    fill_picture_palette(assets.demo_palette);
    for (uint8_t& v : assets.demo_palette) v = uint8_t(v >> 2);
    for (auto _ : state) {
        build_shade_table();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_build_shade_table)->Unit(benchmark::kMicrosecond);

void BM_build_light_maps(benchmark::State& state) {
    for (auto _ : state) {
        build_light_maps();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_build_light_maps)->Unit(benchmark::kMicrosecond);

void BM_build_light_flip_table(benchmark::State& state) {
    for (auto _ : state) {
        build_light_flip_table();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_build_light_flip_table)->Unit(benchmark::kMicrosecond);

void BM_remap_to_palette_64000(benchmark::State& state) {
    std::vector<uint8_t> picture = make_picture(640, 480, 1);
    uint8_t* palette = picture.data() + image_palette_offset;
    for (int k = 0; k < 768; ++k) palette[k] = uint8_t(palette[k] >> 2);
    for (auto _ : state) {
        remap_to_palette(palette, palette, picture.data() + image_pixel_offset, 64000);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_remap_to_palette_64000)->Unit(benchmark::kMicrosecond);

// Everything the assets do at start-up, in start-up order.
void BM_assets_start_up(benchmark::State& state) {
    const auto& packed = packed_pictures();
    for (auto _ : state) {
        unpack_or_fail(state, packed.background, background_image_size, assets.background_image);
        unpack_or_fail(state, packed.font, font_image_size, assets.font_image);
        build_demo_tables();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_assets_start_up)->Unit(benchmark::kMicrosecond);

}  // namespace
