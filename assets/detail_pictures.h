#pragma once
// The two pictures at a detail factor K (1..8): the background at 640K x 480K
// and the font sheet at 320K x 120K (glyphs of 16K x 24K, levels 0 for
// transparent and 1..127), in the unpacked form of assets/pictures.h: header,
// 768-byte palette (8-bit values, as unpacked, before any remapping), pixels.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "assets/packed_image.h"
#include "assets/pictures.h"

inline constexpr int min_detail = 1;
inline constexpr int max_detail = 8;

constexpr int detail_background_width(int detail) { return background_width * detail; }
constexpr int detail_background_height(int detail) { return background_height * detail; }
constexpr int detail_font_width(int detail) { return font_width * detail; }
constexpr int detail_font_height(int detail) { return font_height * detail; }
constexpr size_t detail_background_image_size(int detail) {
    return image_pixel_offset + size_t(detail_background_width(detail)) * size_t(detail_background_height(detail));
}
constexpr size_t detail_font_image_size(int detail) {
    return image_pixel_offset + size_t(detail_font_width(detail)) * size_t(detail_font_height(detail));
}
static_assert(detail_background_image_size(1) == background_image_size);
static_assert(detail_font_image_size(1) == font_image_size);

// The background is painted at details up to painted_detail_limit; above it
// the picture is a smooth enlargement of that painting.  Font sheets are
// rendered at every detail.
inline constexpr int painted_detail_limit = 4;
constexpr int painted_background_detail(int detail) {
    return detail < painted_detail_limit ? detail : painted_detail_limit;
}

// Where the packed art for details above 1 comes from: the native programs
// link it in (data/detail_data.h), the page fetches a detail's files when it
// is chosen.  Each function gives the packed blob (the format of
// assets/packed_image.h) or an empty span when it does not have it.
struct DetailArtSource {
    std::span<const uint8_t> (*background_pak)(int painted_detail);  // 2..painted_detail_limit
    std::span<const uint8_t> (*font_pak)(int detail);                // 2..max_detail
};
void set_detail_art_source(DetailArtSource source);

// Makes the pictures at `detail` from the unpacked 1x pictures (background
// of background_image_size bytes, font sheet of font_image_size bytes).  At
// detail 1 the outputs are the inputs, byte for byte.  Returns false, with
// both outputs empty, when the detail is outside 1..8, an input has the wrong
// size, the art source has no blob for the detail (or none was set), a blob
// does not unpack to its picture, or memory runs out.  The palette of the
// outputs is the 1x pictures' palette.
bool make_detail_pictures(int detail, const std::vector<uint8_t>& background_1x, const std::vector<uint8_t>& font_1x,
                          std::vector<uint8_t>& background, std::vector<uint8_t>& font);
