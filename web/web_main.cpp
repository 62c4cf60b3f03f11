// The page's entry points: a run of the demo (each one the same as the first:
// the run sequence starts from the one-step reset) and where the page reads
// the picture and the clock.
#include <emscripten/emscripten.h>

#include "assets/palette.h"
#include "flow/run_sequence.h"
#include "raster/present.h"
#include "scene/tick_count.h"
#include "web/web_run.h"

extern "C" EMSCRIPTEN_KEEPALIVE int web_run_demo(int frame_rate, int present_limit, int hold_after, int no_title) {
    web_run = WebRun{};
    web_run.options = WebRunOptions{frame_rate, present_limit < 0 ? web_unlimited_presents : present_limit,
                                    hold_after < 0 ? web_unlimited_presents : hold_after, no_title != 0};
    return run_sequence();
}

extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* web_visible_frame() { return visible_frame_buffer; }

extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* web_demo_palette() { return demo_palette; }

extern "C" EMSCRIPTEN_KEEPALIVE int32_t web_tick_count() { return tick_count.load(); }

static_assert(sizeof(WebFrameCosts) == 7 * sizeof(double), "read by the page as 7 doubles");
extern "C" EMSCRIPTEN_KEEPALIVE const double* web_frame_costs() {
    return reinterpret_cast<const double*>(&web_run.costs);
}

// The page starts runs itself, after the visitor's first gesture.
int main() { return 0; }
