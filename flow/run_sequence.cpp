/*
 * Runs the demo once from reset to credits, either in one call (run_sequence) or in three steps
 * for a front end that must return between frames. run_sequence_begin resets every part, installs
 * the clock tick, then prepares pictures, music and tables before the display opens and the
 * animation starts. run_sequence_step draws one frame. run_sequence_end stops the animation,
 * removes the tick before the music is shut down, closes the display and prints the credits to the
 * console.
 */
#include "flow/run_sequence.h"

#include <cstdio>
#include <string>

#include "assets/asset_state.h"
#include "assets/demo_tables.h"
#include "assets/detail_pictures.h"
#include "assets/packed_image.h"
#include "assets/pictures.h"
#include "data/detail_data.h"
#include "data/embedded_data.h"
#include "flow/frame_loop.h"
#include "flow/music.h"
#include "flow/platform.h"
#include "raster/raster_state.h"
#include "scene/scene_state.h"
#include "system/stderr_line.h"

const char* const credits_block[credits_line_count] = {
    "      --  TALU VERN  --\n\n",
    "released in january 1997\n",
    "code:     ORVA\n",
    "music:    KESTO\n",
    "graphics: LIRU\n\n",
    "You can contact us: (we're not pirates)\n",
    "ORVA:                   KESTO:                    LIRU:\n",
    // Columns at 0, 24 and 50, as in the line above.
    "Orva Lindqvist          Kesto Marjanen            Liru Aaltonen\n",
    "Kuusikuja 7 B 12        Rantatie 41               Pajupolku 3\n",
    "00990 Example City      00991 Example City        00992 Example City\n",
    "Examplia                Examplia                  Examplia\n",
    "orva@example.org        kesto@example.org         liru@example.org\n",
    "talu.vern@example.org",
};

void unpack_picture_or_exit(std::span<const uint8_t> packed, std::vector<uint8_t>& image, size_t expected_size,
                            const char* what) {
    // Any result but ok leaves through the message and exit below, a size other than expected_size
    // included.
    const UnpackResult result = unpack_image(PackedImage{packed.data(), packed.size()}, expected_size, image);
    if (result == UnpackResult::ok) return;
    // For example "the built-in font sheet is damaged: " followed by the decoder's own reason
    // text.
    stderr_line(std::string("the built-in ") + what + " is damaged: " + unpack_result_text(result));
    platform_exit(1);
}

int demo_detail = 1;
DetailArtSource demo_art_source{embedded_detail_background_pak, embedded_detail_font_pak};

namespace {

// Replaces the 1x pictures by those at `detail` (nothing to do at 1).
void make_pictures_at_detail_or_exit(int detail) {
    if (detail == 1) return;
    std::vector<uint8_t> background;
    std::vector<uint8_t> font;
    if (!make_detail_pictures(detail, assets.background_image, assets.font_image, background, font)) {
        stderr_line("cannot make the pictures at detail " + std::to_string(detail));
        platform_exit(1);
    }
    // Swapping moves the new pictures in without a copy; the 1x buffers end in the locals and are
    // freed on return.
    assets.background_image.swap(background);
    assets.font_image.swap(font);
}

}  // namespace

void prepare_demo() {
    console_print("Please wait.\n");
    unpack_picture_or_exit(embedded_background_pak(), assets.background_image, background_image_size,
                           "background picture");
    unpack_picture_or_exit(embedded_font_pak(), assets.font_image, font_image_size, "font sheet");
    // The front end's art (the built-in one unless it gave another), also
    // for a change of detail later in the run.
    set_detail_art_source(demo_art_source);
    // Needs both 1x pictures unpacked above, since make_detail_pictures takes them as its input.
    make_pictures_at_detail_or_exit(demo_detail);

    // From here on the clock tick plays the music while the rest is prepared.
    music_open();
    music_play(music_load_file(music_file_name));

    build_demo_tables();
    // The rasteriser at the chosen detail; demo_reset's raster_init() call without an argument has
    // put it back to its default first.
    raster_init(demo_detail);
}

void demo_reset() {
    music_reset();
    scene_reset();
    raster_init();
    assets_reset();
}

void run_sequence_begin() {
    demo_reset();
    // The tick is installed before prepare_demo, which starts the music that the tick plays.
    clock_tick_install();
    prepare_demo();
    display_open();
    console_print("Starting demo animation\n");
    animation_begin();
}

bool run_sequence_step() { return animation_step(); }

int run_sequence_end() {
    animation_end();
    console_print("Demo animation is over\n");
    // The tick is removed before music_shutdown frees the song, so the tick no longer runs while
    // the player is torn down.
    clock_tick_remove();
    music_shutdown();  // stop and free the song, close the device
    display_close();
    for (const char* line : credits_block) console_print(line);
    return 0;
}

int run_sequence() {
    run_sequence_begin();
    while (run_sequence_step()) {
    }
    return run_sequence_end();
}
