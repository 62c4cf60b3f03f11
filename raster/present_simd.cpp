#include "raster/present_simd.h"

#if defined(__x86_64__) || defined(__i386__) || defined(__wasm_simd128__)

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#else
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>

#include "raster/raster_state.h"

// Each path cuts the screen's columns (320K at detail K) into groups and reads each group, row after
// row, through one window of source bytes at a fixed start within the row:
// the wave's column steps are 0 to 2 bytes, so 16 columns fit in 32 bytes
// and 64 in 128.  The shuffle indices are worked out once per call.  A group
// whose columns lie further apart, or whose window would leave the source on
// some row, is copied byte by byte instead: any table gives the plain bytes.
// On x86 the functions carry their own target, so the program runs on every
// x86-64 and only calls what the CPU has; a WebAssembly build made with
// 128-bit vectors has the one path that matches them.

namespace {

struct RowRange {
    int64_t lowest;
    int64_t highest;
};

RowRange row_range(const int32_t* rows) {
    RowRange range{rows[0], rows[0]};
    const int height = raster.screen_height;
    for (int y = 1; y < height; ++y) {
        range.lowest = std::min<int64_t>(range.lowest, rows[y]);
        range.highest = std::max<int64_t>(range.highest, rows[y]);
    }
    return range;
}

// Finds the window start (a byte offset within a row) for `width` columns
// and writes index[i] = columns[i] - start, each below `reach`.  False when
// no window of `reach` bytes holds them all inside the source on every row.
bool plan_group(const int32_t* columns, int width, int reach, RowRange rows, int32_t& start, uint8_t* index) {
    int64_t lowest = columns[0];
    int64_t highest = columns[0];
    for (int i = 1; i < width; ++i) {
        lowest = std::min<int64_t>(lowest, columns[i]);
        highest = std::max<int64_t>(highest, columns[i]);
    }
    // From the group's first byte, or earlier where the lowest source row
    // on the screen would read past the buffer's end.
    const int64_t source_size = static_cast<int64_t>(raster.screen_size);
    const int64_t first = std::min(lowest, source_size - reach - rows.highest);
    if (first + reach - 1 < highest || rows.lowest + first < 0) return false;
    start = static_cast<int32_t>(first);
    for (int i = 0; i < width; ++i) index[i] = static_cast<uint8_t>(columns[i] - first);
    return true;
}

void copy_group_plain(const uint8_t* src, const int32_t* columns, int width, uint8_t* out) {
    for (int x = 0; x < width; ++x) out[x] = src[columns[x]];
}

bool repeats_row_above(const int32_t* rows, int y) { return y > 0 && rows[y] == rows[y - 1]; }

// 16 columns a group: the low and high 16 bytes of the window each give the
// pixels whose index falls in them (an index with bit 7 set gives zero).
constexpr int narrow_width = 16;
constexpr int max_narrow_groups = max_screen_width / narrow_width;
constexpr int narrow_reach = 32;
static_assert(original_screen_width % (2 * narrow_width) == 0);

struct NarrowPlan {
    int groups;  // screen_width / 16
    int32_t start[max_narrow_groups];
    bool vector[max_narrow_groups];
    alignas(32) uint8_t low[max_narrow_groups][narrow_width];
    alignas(32) uint8_t high[max_narrow_groups][narrow_width];
};

void plan_narrow(const int32_t* columns, const int32_t* rows, NarrowPlan& plan) {
    const RowRange range = row_range(rows);
    plan.groups = raster.screen_width / narrow_width;
    for (int g = 0; g < plan.groups; ++g) {
        uint8_t index[narrow_width] = {};
        plan.vector[g] =
            plan_group(columns + g * narrow_width, narrow_width, narrow_reach, range, plan.start[g], index);
        for (int i = 0; i < narrow_width; ++i) {
            plan.low[g][i] = index[i] < 16 ? index[i] : 0x80;
            plan.high[g][i] = index[i] < 16 ? 0x80 : static_cast<uint8_t>(index[i] - 16);
        }
    }
}

#if defined(__wasm_simd128__)

// The byte shuffle of 128-bit WebAssembly: an index of 16 or more gives zero,
// as bit 7 does for SSSE3's, so the same plan serves.
void warp_copy_wasm_simd128(const uint8_t* source, const int32_t* columns, const int32_t* rows, uint8_t* screen) {
    NarrowPlan plan;
    plan_narrow(columns, rows, plan);
    const int width = raster.screen_width;
    const int height = raster.screen_height;
    uint8_t* out = screen;
    for (int y = 0; y < height; ++y, out += width) {
        if (repeats_row_above(rows, y)) {
            std::memcpy(out, out - width, width);
            continue;
        }
        const uint8_t* src = source + rows[y];
        for (int g = 0; g < plan.groups; ++g) {
            uint8_t* group_out = out + g * narrow_width;
            if (!plan.vector[g]) {
                copy_group_plain(src, columns + g * narrow_width, narrow_width, group_out);
                continue;
            }
            const uint8_t* window = src + plan.start[g];
            const v128_t low = wasm_v128_load(window);
            const v128_t high = wasm_v128_load(window + 16);
            const v128_t from_low = wasm_i8x16_swizzle(low, wasm_v128_load(plan.low[g]));
            const v128_t from_high = wasm_i8x16_swizzle(high, wasm_v128_load(plan.high[g]));
            wasm_v128_store(group_out, wasm_v128_or(from_low, from_high));
        }
    }
}

#else

__attribute__((target("ssse3"))) void warp_copy_ssse3(const uint8_t* source, const int32_t* columns,
                                                      const int32_t* rows, uint8_t* screen) {
    NarrowPlan plan;
    plan_narrow(columns, rows, plan);
    const int width = raster.screen_width;
    const int height = raster.screen_height;
    uint8_t* out = screen;
    for (int y = 0; y < height; ++y, out += width) {
        if (repeats_row_above(rows, y)) {
            std::memcpy(out, out - width, width);
            continue;
        }
        const uint8_t* src = source + rows[y];
        for (int g = 0; g < plan.groups; ++g) {
            uint8_t* group_out = out + g * narrow_width;
            if (!plan.vector[g]) {
                copy_group_plain(src, columns + g * narrow_width, narrow_width, group_out);
                continue;
            }
            const uint8_t* window = src + plan.start[g];
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 16));
            const __m128i from_low =
                _mm_shuffle_epi8(low, _mm_load_si128(reinterpret_cast<const __m128i*>(plan.low[g])));
            const __m128i from_high =
                _mm_shuffle_epi8(high, _mm_load_si128(reinterpret_cast<const __m128i*>(plan.high[g])));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(group_out), _mm_or_si128(from_low, from_high));
        }
    }
}

// Two 16-column groups a step, one per 128-bit half (the byte shuffle
// stays within its half), each half loaded from its own window.
__attribute__((target("avx2"))) void warp_copy_avx2(const uint8_t* source, const int32_t* columns, const int32_t* rows,
                                                    uint8_t* screen) {
    NarrowPlan plan;
    plan_narrow(columns, rows, plan);
    const int pairs = plan.groups / 2;
    bool vector[max_narrow_groups / 2];
    for (int p = 0; p < pairs; ++p) vector[p] = plan.vector[2 * p] && plan.vector[2 * p + 1];
    const int width = raster.screen_width;
    const int height = raster.screen_height;
    uint8_t* out = screen;
    for (int y = 0; y < height; ++y, out += width) {
        if (repeats_row_above(rows, y)) {
            std::memcpy(out, out - width, width);
            continue;
        }
        const uint8_t* src = source + rows[y];
        for (int p = 0; p < pairs; ++p) {
            const int g = 2 * p;
            uint8_t* pair_out = out + g * narrow_width;
            if (!vector[p]) {
                copy_group_plain(src, columns + g * narrow_width, 2 * narrow_width, pair_out);
                continue;
            }
            const uint8_t* first = src + plan.start[g];
            const uint8_t* second = src + plan.start[g + 1];
            const __m256i low = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)), 1);
            const __m256i high = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 16))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + 16)), 1);
            // plan.low[g] and plan.low[g + 1] lie next to each other, 32-byte aligned.
            const __m256i from_low =
                _mm256_shuffle_epi8(low, _mm256_load_si256(reinterpret_cast<const __m256i*>(plan.low[g])));
            const __m256i from_high =
                _mm256_shuffle_epi8(high, _mm256_load_si256(reinterpret_cast<const __m256i*>(plan.high[g])));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(pair_out), _mm256_or_si256(from_low, from_high));
        }
    }
}

// 64 columns a group, one permute picking bytes from two 64-byte registers.
constexpr int wide_width = 64;
constexpr int max_wide_groups = max_screen_width / wide_width;
constexpr int wide_reach = 128;
static_assert(original_screen_width % wide_width == 0);

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void warp_copy_avx512vbmi(const uint8_t* source,
                                                                                 const int32_t* columns,
                                                                                 const int32_t* rows, uint8_t* screen) {
    int32_t start[max_wide_groups];
    bool vector[max_wide_groups];
    alignas(64) uint8_t index[max_wide_groups][wide_width];
    const int wide_groups = raster.screen_width / wide_width;
    const RowRange range = row_range(rows);
    for (int g = 0; g < wide_groups; ++g)
        vector[g] = plan_group(columns + g * wide_width, wide_width, wide_reach, range, start[g], index[g]);
    const int width = raster.screen_width;
    const int height = raster.screen_height;
    uint8_t* out = screen;
    for (int y = 0; y < height; ++y, out += width) {
        if (repeats_row_above(rows, y)) {
            std::memcpy(out, out - width, width);
            continue;
        }
        const uint8_t* src = source + rows[y];
        for (int g = 0; g < wide_groups; ++g) {
            uint8_t* group_out = out + g * wide_width;
            if (!vector[g]) {
                copy_group_plain(src, columns + g * wide_width, wide_width, group_out);
                continue;
            }
            const uint8_t* window = src + start[g];
            const __m512i low = _mm512_loadu_si512(window);
            const __m512i high = _mm512_loadu_si512(window + 64);
            const __m512i picked = _mm512_permutex2var_epi8(low, _mm512_load_si512(index[g]), high);
            _mm512_storeu_si512(group_out, picked);
        }
    }
}

#endif

}  // namespace

bool warp_simd_supported(WarpPath path) {
#if defined(__wasm_simd128__)
    return path == WarpPath::wasm_simd128;
#else
    __builtin_cpu_init();
    switch (path) {
        case WarpPath::plain:
            return false;
        case WarpPath::ssse3:
            return __builtin_cpu_supports("ssse3");
        case WarpPath::avx2:
            return __builtin_cpu_supports("avx2");
        case WarpPath::avx512vbmi:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vbmi");
        case WarpPath::wasm_simd128:
            return false;
    }
    return false;
#endif
}

void warp_copy_simd(WarpPath path, const uint8_t* source, const int32_t* columns, const int32_t* rows,
                    uint8_t* screen) {
#if defined(__wasm_simd128__)
    if (path == WarpPath::wasm_simd128) warp_copy_wasm_simd128(source, columns, rows, screen);
#else
    switch (path) {
        case WarpPath::plain:
            break;
        case WarpPath::ssse3:
            warp_copy_ssse3(source, columns, rows, screen);
            break;
        case WarpPath::avx2:
            warp_copy_avx2(source, columns, rows, screen);
            break;
        case WarpPath::avx512vbmi:
            warp_copy_avx512vbmi(source, columns, rows, screen);
            break;
        case WarpPath::wasm_simd128:
            break;
    }
#endif
}

#else  // no vector paths on this CPU family

bool warp_simd_supported(WarpPath) { return false; }

void warp_copy_simd(WarpPath, const uint8_t*, const int32_t*, const int32_t*, uint8_t*) {}

#endif
