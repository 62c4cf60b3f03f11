// TEMPORARY until the one-step reset lands.
#include "flow/music.h"
#include "scene/scene_state.h"
#include "raster/filler.h"
#include "raster/raster_context.h"
void demo_reset() { music_reset(); scene_reset(); filler_reset(); }
