/*
 * Copies the draw buffer to the screen through per-column and per-row source offsets, by a plain
 * byte loop or a vector path. best_warp_path probes the CPU once and picks the first path
 * warp_path_supported accepts, and warp_copy falls back to the plain loop for any path the build
 * or CPU lacks, so callers may pass any WarpPath.
 */
#include "raster/present_warp.h"

#include <cstring>
#include <initializer_list>

#include "raster/present_simd.h"
#include "raster/raster_state.h"

namespace {

void warp_copy_plain(const uint8_t* source, const int32_t* columns, const int32_t* rows, uint8_t* screen) {
    const int width = raster.screen_width;
    const int height = raster.screen_height;
    uint8_t* out = screen;
    for (int y = 0; y < height; ++y, out += width) {
        if (y > 0 && rows[y] == rows[y - 1]) {
            // The rows squeeze the screen's rows onto fewer source rows: a
            // repeated source row gives the same screen row again.
            std::memcpy(out, out - width, width);
            continue;
        }
        const uint8_t* src = source + rows[y];
        // rows[y] is a byte offset into source and columns[x] one within that row, so each pixel
        // reads source[rows[y] + columns[x]].
        for (int x = 0; x < width; ++x) out[x] = src[columns[x]];
    }
}

WarpPath find_best_warp_path() {
    // The first supported path wins, widest first; plain always remains as the result.
    for (WarpPath path : {WarpPath::avx512vbmi, WarpPath::avx2, WarpPath::ssse3, WarpPath::wasm_simd128})
        if (warp_path_supported(path)) return path;
    return WarpPath::plain;
}

}  // namespace

bool warp_path_supported(WarpPath path) { return path == WarpPath::plain || warp_simd_supported(path); }

WarpPath best_warp_path() {
    // A function-local static, so the CPU probe runs only on the first call.
    static const WarpPath best = find_best_warp_path();
    return best;
}

const char* warp_path_name(WarpPath path) {
    switch (path) {
        case WarpPath::plain:
            return "plain";
        case WarpPath::ssse3:
            return "ssse3";
        case WarpPath::avx2:
            return "avx2";
        case WarpPath::avx512vbmi:
            return "avx512vbmi";
        case WarpPath::wasm_simd128:
            return "wasm_simd128";
    }
    return "unknown";
}

void warp_copy(WarpPath path, const uint8_t* source, const int32_t* columns, const int32_t* rows, uint8_t* screen) {
    if (path == WarpPath::plain || !warp_simd_supported(path))
        warp_copy_plain(source, columns, rows, screen);
    else
        warp_copy_simd(path, source, columns, rows, screen);
}
