/*
 * Fills the blend table one underlying pixel d at a time, writing that pixel's column in all 512
 * rows.
 */
#include "assets/glyph_blend_table.h"

#include <algorithm>

void build_glyph_blend_table() {
    for (int d = 0; d < 256; ++d) {
        const int dm = d % 128;
        for (int row = 0; row < 128; ++row) assets.glyph_blend_table[row * 256 + d] = static_cast<uint8_t>(d);
        for (int r = 0; r < 128; ++r)
            assets.glyph_blend_table[(128 + r) * 256 + d] = static_cast<uint8_t>(std::min(r + dm, 127));
        // For example, t = 10 and d = 0 give 256 - 5 = 251, while any t below d % 128 caps at 255.
        for (int t = 0; t < 256; ++t)
            assets.glyph_blend_table[(256 + t) * 256 + d] = static_cast<uint8_t>(std::min(256 - (t - dm) / 2, 255));
    }
}
