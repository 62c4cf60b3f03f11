#pragma once
// The one record the draw list hands to the filler: a triangle, projected.
#include <cstdint>

struct FillVertex {
    // 32 bits: at detail 8 a corner the projection keeps (30000 original
    // pixels from the centre) lies 240000 pixels out.
    int32_t screen_x;
    int32_t screen_y;
    int16_t u;       // light-map column
    int16_t v;       // light-map row
    int32_t view_x;  // view space, 16.16
    int32_t view_y;
    int32_t view_z;  // at most near_z (-32768)
};
static_assert(sizeof(FillVertex) == 24);

struct FillTriangle {
    const uint8_t* map;  // spot_light_map or ring_light_map, inside assets.light_maps
    uint16_t pitch;      // bytes per light-map row; always 256
    FillVertex vertex[3];
};
