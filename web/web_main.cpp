// The page's entry points: a run of the demo (each one the same as the first:
// the run sequence starts from the one-step reset) and where the page reads
// the picture and the clock.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <span>
#include <vector>

#include "assets/detail_pictures.h"
#include "assets/palette.h"
#include "flow/motion.h"
#include "flow/run_sequence.h"
#include "raster/present.h"
#include "scene/scene_state.h"
#include "scene/tick_count.h"
#include "web/web_run.h"

namespace {

// The packed art of each detail the page has fetched (empty: not fetched).
std::vector<uint8_t> fetched_backgrounds[painted_detail_limit + 1];
std::vector<uint8_t> fetched_fonts[max_detail + 1];

// Font 0 picks a background slot and any other value picks a font slot. Details below 2 or above
// their limit get null, so detail 1 never uses fetched art and slots 0 and 1 are never handed out.
std::vector<uint8_t>* fetched_art(int font, int detail) {
    if (font != 0) return detail >= 2 && detail <= max_detail ? &fetched_fonts[detail] : nullptr;
    return detail >= 2 && detail <= painted_detail_limit ? &fetched_backgrounds[detail] : nullptr;
}

// The span is empty when the detail has no slot or nothing has been fetched into it yet.
std::span<const uint8_t> fetched_background_pak(int painted_detail) {
    const std::vector<uint8_t>* art = fetched_art(0, painted_detail);
    return art ? std::span<const uint8_t>(*art) : std::span<const uint8_t>();
}

std::span<const uint8_t> fetched_font_pak(int detail) {
    const std::vector<uint8_t>* art = fetched_art(1, detail);
    return art ? std::span<const uint8_t>(*art) : std::span<const uint8_t>();
}

}  // namespace

// Resizes the slot to `size` zeroed bytes and returns its buffer for the page to fill, replacing
// earlier art. The pointer can change after a later call for the same slot, because assign may
// reallocate.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* web_detail_art_storage(int font, int detail, int size) {
    std::vector<uint8_t>* art = fetched_art(font, detail);
    if (art == nullptr || size <= 0) return nullptr;
    art->assign(static_cast<size_t>(size), 0);
    return art->data();
}

extern "C" EMSCRIPTEN_KEEPALIVE void web_run_begin(int frame_rate, int present_limit, int hold_after, int no_title,
                                                   int detail, int smooth) {
    // Clearing the whole WebRun drops the presents, costs, pending requests and status of any
    // earlier run before the new options are set.
    web_run = WebRun{};
    motion = MotionState{smooth != 0 ? MotionChoice::smooth : MotionChoice::original, Moment{}};
    demo_detail = detail >= min_detail && detail <= max_detail ? detail : 1;
    demo_art_source = DetailArtSource{fetched_background_pak, fetched_font_pak};
    // A negative limit or hold becomes unlimited.
    web_run.options = WebRunOptions{frame_rate, present_limit < 0 ? web_unlimited_presents : present_limit,
                                    hold_after < 0 ? web_unlimited_presents : hold_after, no_title != 0};
    run_sequence_begin();
    web_run.wait = WebWait::nothing;  // the first frame follows at once
}

// A deadline wait first counts the due ticks and tops up the music. While run_sequence_step
// returns true, the wait set during that step is answered. When it returns false, the status is
// stored and every later call answers over.
extern "C" EMSCRIPTEN_KEEPALIVE int web_run_step() {
    if (web_run.wait == WebWait::over) return static_cast<int>(WebWait::over);
    if (web_run.wait == WebWait::deadline) web_resume_after_deadline();
    if (run_sequence_step()) return static_cast<int>(web_run.wait);
    web_run.status = run_sequence_end();
    web_run.wait = WebWait::over;
    return static_cast<int>(WebWait::over);
}

extern "C" EMSCRIPTEN_KEEPALIVE int web_run_status() { return web_run.status; }

extern "C" EMSCRIPTEN_KEEPALIVE void web_request_detail(int detail) { web_run.requested_detail = detail; }

// Stored as 2 or 1 so that 0 keeps meaning that no request is pending.
extern "C" EMSCRIPTEN_KEEPALIVE void web_request_motion(int smooth) { web_run.requested_motion = smooth != 0 ? 2 : 1; }

extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* web_visible_frame() { return raster.visible_frame_buffer; }

extern "C" EMSCRIPTEN_KEEPALIVE int web_screen_width() { return raster.screen_width; }
extern "C" EMSCRIPTEN_KEEPALIVE int web_screen_height() { return raster.screen_height; }

extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* web_demo_palette() { return assets.demo_palette; }

extern "C" EMSCRIPTEN_KEEPALIVE int32_t web_tick_count() { return tick_count.load(); }

static_assert(sizeof(Vec3i) == 3 * sizeof(int32_t), "read by the page as 3 int32s");
// The page reads x and then y and z as the next two int32s, which relies on the layout checked
// above.
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* web_fish_position() { return &scene.fish.position.x; }

static_assert(sizeof(WebFrameCosts) == 5 * sizeof(double), "read by the page as 5 doubles");
extern "C" EMSCRIPTEN_KEEPALIVE const double* web_frame_costs() {
    return reinterpret_cast<const double*>(&web_run.costs);
}

// The page starts runs itself, after the visitor's first gesture.
int main() { return 0; }
