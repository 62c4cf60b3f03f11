#pragma once
// The title's blend table: how a glyph pixel at a fade level changes the
// pixel under it.
#include <cstddef>
#include <cstdint>

#include "assets/asset_state.h"

// Builds assets.glyph_blend_table.
void build_glyph_blend_table();
