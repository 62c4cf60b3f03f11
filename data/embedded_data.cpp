/*
 * Wraps the background, the font sheet and the XM module built into the executable as spans from
 * each start symbol to its end symbol, so callers get each blob's size with no separate length.
 */
#include "data/embedded_data.h"

extern "C" const uint8_t taluvern_background_pak[], taluvern_background_pak_end[];
extern "C" const uint8_t taluvern_font_pak[], taluvern_font_pak_end[];
extern "C" const uint8_t taluvern_talu_xm[], taluvern_talu_xm_end[];

std::span<const uint8_t> embedded_background_pak() { return {taluvern_background_pak, taluvern_background_pak_end}; }
std::span<const uint8_t> embedded_font_pak() { return {taluvern_font_pak, taluvern_font_pak_end}; }
std::span<const uint8_t> embedded_talu_xm() { return {taluvern_talu_xm, taluvern_talu_xm_end}; }
