#include "flow/detail_change.h"

#include <new>
#include <utility>
#include <vector>

#include "assets/detail_pictures.h"
#include "assets/packed_image.h"
#include "assets/palette.h"
#include "assets/pictures.h"
#include "data/embedded_data.h"
#include "flow/run_sequence.h"
#include "flow/title.h"
#include "raster/raster_state.h"

bool change_demo_detail(int detail) {
    if (detail < min_detail || detail > max_detail) return false;
    if (detail == raster.detail && detail == demo_detail) return true;
    try {
        // The pictures in memory are remapped and recoloured: the new ones
        // are made from the built-in 1x pictures as they were packed.
        std::vector<uint8_t> background_1x;
        std::vector<uint8_t> font_1x;
        const std::span<const uint8_t> background_pak = embedded_background_pak();
        const std::span<const uint8_t> font_pak = embedded_font_pak();
        if (unpack_image(PackedImage{background_pak.data(), background_pak.size()}, background_image_size,
                         background_1x) != UnpackResult::ok ||
            unpack_image(PackedImage{font_pak.data(), font_pak.size()}, font_image_size, font_1x) != UnpackResult::ok)
            return false;
        std::vector<uint8_t> background;
        std::vector<uint8_t> font;
        if (!make_detail_pictures(detail, background_1x, font_1x, background, font)) return false;
        RasterState resized = raster_state_at_detail(detail);

        // Nothing below allocates: the change is whole or not at all.  The
        // raster first: the recolouring reads its detail.
        raster = std::move(resized);
        demo_detail = detail;
        assets.background_image.swap(background);
        remap_background();  // onto demo_palette, as build_demo_tables did
        assets.font_image.swap(font);
        if (assets.font_sheet_recoloured) recolour_font_sheet(assets.font_image.data() + image_pixel_offset);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
