#pragma once
// The animation: scene set-up, palette, title, frames until a key or the end
// of the song, then the end key with the optional screenshot.
#include <cstdint>

void run_animation();

// Where the animation stands between two of its frames.
enum class AnimationPart { title, frames };
struct AnimationProgress {
    AnimationPart part;
    bool presented;  // a frame after the title has been presented
};
extern AnimationProgress animation_progress;

// The animation in steps, for a front end whose display cannot wait inside
// display_frame_presented (the page); run_animation is animation_begin, then
// animation_step until it returns false, then animation_end.
// The scene, the palette and the title's start.
void animation_begin();
// The next frame, drawn and presented: the title's, or after it the
// animation's; false (drawing nothing) once a key waits or the song has ended.
bool animation_step();
// The key that ended the animation, "s" saving the screenshot; nothing when
// the song ended it.
void animation_end();

// One frame of the animation: the fish moves (reading tick_count), the
// ripple and the view follow, the fish is drawn over the background and the
// frame is presented through the ripple.
void animation_frame();
