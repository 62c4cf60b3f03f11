// Writes the fuzz targets' starting inputs, made from the program's own data:
//
//   make_seeds DATA_DIR PICTURE_DIR MUSIC_DIR
//
// Pictures: the font sheet's blob whole, the background's cut short, and
// small pictures in the real layout, packed and stored.  Music: a few of the
// tests' little songs and the start of talu.xm.  Small inputs keep a short
// run busy with the formats' interesting parts.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/packed_image.h"
#include "assets/pictures.h"
#include "tests/support/short_song.h"
#include "tests/support/test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool write_file(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

Bytes first(const Bytes& bytes, size_t count) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes.size())));
}

// Header, palette and the first rows of `sheet` (an unpacked picture `width`
// pixels wide), as a picture of `rows` rows.
Bytes top_rows(const Bytes& sheet, int width, int rows) {
    Bytes picture(sheet.begin(), sheet.begin() + static_cast<std::ptrdiff_t>(image_pixel_offset));
    const ImageHeader header = make_image_header(static_cast<uint16_t>(width), static_cast<uint16_t>(rows));
    std::copy_n(reinterpret_cast<const uint8_t*>(&header), sizeof header, picture.begin());
    const auto pixels = sheet.begin() + static_cast<std::ptrdiff_t>(image_pixel_offset);
    picture.insert(picture.end(), pixels, pixels + static_cast<std::ptrdiff_t>(width * rows));
    return picture;
}

Bytes stored(const Bytes& picture) {
    Bytes blob;
    const uint32_t field = static_cast<uint32_t>(-static_cast<int32_t>(picture.size()));
    for (int shift = 0; shift < 32; shift += 8) blob.push_back(static_cast<uint8_t>(field >> shift));
    blob.insert(blob.end(), picture.begin(), picture.end());
    return blob;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_seeds DATA_DIR PICTURE_DIR MUSIC_DIR\n");
        return 2;
    }
    const std::filesystem::path data = argv[1], picture_dir = argv[2], music_dir = argv[3];
    const Bytes font_pak = read_file(data / "font.pak"), background_pak = read_file(data / "background.pak"),
                talu_xm = read_file(data / "talu.xm");
    if (font_pak.empty() || background_pak.empty() || talu_xm.empty()) {
        std::fprintf(stderr, "make_seeds: cannot read the data in %s\n", argv[1]);
        return 1;
    }
    Bytes font;
    if (unpack_image(PackedImage{font_pak.data(), font_pak.size()}, font_image_size, font) != UnpackResult::ok) {
        std::fprintf(stderr, "make_seeds: font.pak does not unpack\n");
        return 1;
    }

    const Bytes strip = top_rows(font, font_width, 8);
    const Bytes corner = top_rows(font, 16, 4);
    TestXm looping;
    TestXm jumping;
    jumping.channels = 4;
    jumping.order_count = 3;
    jumping.jump = 1;
    const struct {
        std::filesystem::path path;
        Bytes bytes;
    } seeds[] = {
        {picture_dir / "font.pak", font_pak},
        {picture_dir / "background_start.pak", first(background_pak, 1024)},
        {picture_dir / "font_strip.pak", pack_image(strip.data(), strip.size())},
        {picture_dir / "font_corner_stored.pak", stored(corner)},
        {music_dir / "ending.xm", build_test_xm(ending_song())},
        {music_dir / "looping.xm", build_test_xm(looping)},
        {music_dir / "jumping.xm", build_test_xm(jumping)},
        {music_dir / "talu_start.xm", first(talu_xm, 4096)},
    };
    for (const auto& seed : seeds) {
        std::filesystem::create_directories(seed.path.parent_path());
        if (!write_file(seed.path, seed.bytes)) {
            std::fprintf(stderr, "make_seeds: cannot write %s\n", seed.path.c_str());
            return 1;
        }
    }
    return 0;
}
