#pragma once
// Everything start-up derives from the unpacked background, in start-up order.

// build_demo_palette, build_shade_table, build_light_maps,
// build_light_flip_table, remap_background.  Needs assets.background_image.
void build_demo_tables();
