#pragma once
// The warped copy of the present: screen pixel (x, y) = source[rows[y] +
// columns[x]].  The plain loop is the reference; the vector paths give the
// same bytes for any tables that keep every rows[y] + columns[x] within
// 0..screen_size - 1, and pick up whatever the CPU offers at run time.
#include <cstdint>

enum class WarpPath {
    plain,         // one byte at a time; every machine
    ssse3,         // 16 pixels a step, two byte shuffles over 32 source bytes
    avx2,          // 32 pixels a step, the same per 128-bit half
    avx512vbmi,    // 64 pixels a step, one byte permute over 128 source bytes
    wasm_simd128,  // WebAssembly's 128-bit vectors: as ssse3
};

inline constexpr WarpPath all_warp_paths[] = {WarpPath::plain, WarpPath::ssse3, WarpPath::avx2, WarpPath::avx512vbmi};

// Whether this build and this CPU can run `path` (plain always can).
bool warp_path_supported(WarpPath path);

// The fastest supported path, found once.
WarpPath best_warp_path();

const char* warp_path_name(WarpPath path);

// At the raster's screen size (screen_width x screen_height): source:
// screen_size bytes, rows screen_width apart.  columns: screen_width byte
// offsets within a row; rows: screen_height byte offsets of rows.  screen:
// screen_size bytes, written top row first.  An unsupported path runs the plain loop.
void warp_copy(WarpPath path, const uint8_t* source, const int32_t* columns, const int32_t* rows, uint8_t* screen);
