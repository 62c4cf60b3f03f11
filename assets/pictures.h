#pragma once
// The sizes of the two unpacked pictures, assets.background_image and
// assets.font_image, kept for the whole run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/asset_state.h"

inline constexpr int background_width = 640;
inline constexpr int background_height = 480;
inline constexpr int font_width = 320;
inline constexpr int font_height = 120;
inline constexpr size_t background_image_size = 307988;  // header + palette + 640x480
inline constexpr size_t font_image_size = 39188;         // header + palette + 320x120
