#include "data/detail_data.h"

// The browser build: the page fetches the art of a detail when it is chosen.
std::span<const uint8_t> embedded_detail_background_pak(int) { return {}; }
std::span<const uint8_t> embedded_detail_font_pak(int) { return {}; }
