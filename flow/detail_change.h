#pragma once
// Changing the detail factor K in the middle of a run.

// Draws the demo at `detail` (1..8) from the next frame on; called between a
// present and the next frame, once start-up has prepared the demo.  The
// pictures are made anew at that detail from the built-in 1x pictures (the
// background remapped onto the demo palette as at start-up, the font sheet
// recoloured when the title has recoloured it), the raster's screen and its
// buffers are resized with their pictures carried over (see
// raster_state_at_detail), and demo_detail follows.  The simulation (fish,
// camera, tick_count, title phase, music) is left alone, so from the fourth
// present on the frames are those of a run started at `detail`.
// A change to the present detail does nothing and returns true.  Returns
// false and changes nothing when `detail` is outside 1..8 or the pictures
// cannot be made at it (the art source has no blob for it yet, memory ran out).
bool change_demo_detail(int detail);
