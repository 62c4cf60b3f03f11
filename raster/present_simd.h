#pragma once
// The vector paths of warp_copy, apart so that the plain one builds alone
// where there are none (a build for another CPU family has only stubs).
#include <cstdint>

#include "raster/present_warp.h"

// False for plain and for any path this build or CPU lacks.
bool warp_simd_supported(WarpPath path);

// Only for a path warp_simd_supported accepts.
void warp_copy_simd(WarpPath path, const uint8_t* source, const int32_t* columns, const int32_t* rows, uint8_t* screen);
