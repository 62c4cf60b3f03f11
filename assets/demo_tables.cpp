/*
 * Builds each derived table in order, each step reading what earlier steps wrote.
 */
#include "assets/demo_tables.h"

#include "assets/light_tables.h"
#include "assets/palette.h"

void build_demo_tables() {
    build_demo_palette();
    build_shade_table();
    build_light_maps();
    build_light_flip_table();
    // Must come last: it shifts the background palette in place, which build_demo_palette reads
    // unshifted.
    remap_background();
}
