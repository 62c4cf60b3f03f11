#pragma once
// The program's own pictures unpacked and the rasteriser ready, as start-up
// leaves them for the title and the animation.
#include <gtest/gtest.h>

#include "assets/packed_image.h"
#include "assets/pictures.h"
#include "data/embedded_data.h"
#include "raster/raster_context.h"

inline void unpack_pictures() {
    const auto background = embedded_background_pak();
    const auto font = embedded_font_pak();
    ASSERT_EQ(UnpackResult::ok, unpack_image(PackedImage{background.data(), background.size()}, background_image));
    ASSERT_EQ(UnpackResult::ok, unpack_image(PackedImage{font.data(), font.size()}, font_image));
    ASSERT_EQ(background_image_size, background_image.size());
    ASSERT_EQ(font_image_size, font_image.size());
    raster_init();
}
