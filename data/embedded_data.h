#pragma once
// The data built into the executables.
#include <cstdint>
#include <span>

std::span<const uint8_t> embedded_background_pak();  // packed 640x480 background
std::span<const uint8_t> embedded_font_pak();        // packed 320x120 font sheet
std::span<const uint8_t> embedded_talu_xm();         // our XM module
