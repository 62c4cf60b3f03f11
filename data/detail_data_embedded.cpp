/*
 * Hands out the per-detail packed art linked into the native builds as byte spans. Each blob is
 * known only by a pair of extern "C" symbols, one at its start and one at its end, and each span
 * runs from the first up to the second. There are backgrounds for painted details 2 to 4 and font
 * sheets for details 2 to 8; any other number, 1 included, gives an empty span.
 */
#include "data/detail_data.h"

// The symbols are declared as arrays of unknown bound and defined elsewhere, with C linkage so
// that their names are not mangled. Each blob's length is its end minus its start.
extern "C" const uint8_t taluvern_detail_background_2[], taluvern_detail_background_2_end[];
extern "C" const uint8_t taluvern_detail_background_3[], taluvern_detail_background_3_end[];
extern "C" const uint8_t taluvern_detail_background_4[], taluvern_detail_background_4_end[];
extern "C" const uint8_t taluvern_detail_font_2[], taluvern_detail_font_2_end[];
extern "C" const uint8_t taluvern_detail_font_3[], taluvern_detail_font_3_end[];
extern "C" const uint8_t taluvern_detail_font_4[], taluvern_detail_font_4_end[];
extern "C" const uint8_t taluvern_detail_font_5[], taluvern_detail_font_5_end[];
extern "C" const uint8_t taluvern_detail_font_6[], taluvern_detail_font_6_end[];
extern "C" const uint8_t taluvern_detail_font_7[], taluvern_detail_font_7_end[];
extern "C" const uint8_t taluvern_detail_font_8[], taluvern_detail_font_8_end[];

// A default span, of size 0, means no embedded background at that detail.
std::span<const uint8_t> embedded_detail_background_pak(int painted_detail) {
    switch (painted_detail) {
        case 2:
            return {taluvern_detail_background_2, taluvern_detail_background_2_end};
        case 3:
            return {taluvern_detail_background_3, taluvern_detail_background_3_end};
        case 4:
            return {taluvern_detail_background_4, taluvern_detail_background_4_end};
        default:
            return {};
    }
}

// Details outside 2..8 give an empty span, the same as in the browser build.
std::span<const uint8_t> embedded_detail_font_pak(int detail) {
    switch (detail) {
        case 2:
            return {taluvern_detail_font_2, taluvern_detail_font_2_end};
        case 3:
            return {taluvern_detail_font_3, taluvern_detail_font_3_end};
        case 4:
            return {taluvern_detail_font_4, taluvern_detail_font_4_end};
        case 5:
            return {taluvern_detail_font_5, taluvern_detail_font_5_end};
        case 6:
            return {taluvern_detail_font_6, taluvern_detail_font_6_end};
        case 7:
            return {taluvern_detail_font_7, taluvern_detail_font_7_end};
        case 8:
            return {taluvern_detail_font_8, taluvern_detail_font_8_end};
        default:
            return {};
    }
}
