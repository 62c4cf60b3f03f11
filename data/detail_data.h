#pragma once
// The packed art for details above 1 (assets/detail_pictures.h), linked into
// the native programs.  The browser build links none of it: the page fetches
// a detail's files when that detail is chosen, and these give empty spans.
#include <cstdint>
#include <span>

// Packed background painted at `painted_detail` (2..4); empty otherwise.
std::span<const uint8_t> embedded_detail_background_pak(int painted_detail);
// Packed font sheet rendered at `detail` (2..8); empty otherwise.
std::span<const uint8_t> embedded_detail_font_pak(int detail);
