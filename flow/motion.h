#pragma once
// The motion choice: the original's stepping (each frame shows the state at
// the last whole tick) or smooth (each frame drawn at its own moment between
// two ticks, the simulation stepping once per tick).
#include "scene/motion.h"

enum class MotionChoice { original, smooth };

struct MotionState {
    // Set by the front end before the run; original unless it asks.
    MotionChoice choice = MotionChoice::original;
    // Smooth only: the moment of the next frame, in ticks since the run's
    // clock started; the front end sets it before each frame.
    Moment moment{};
};

extern MotionState motion;

// Switches the motion between a present and the next frame of a run, the
// fish's path going on without a jump.  To smooth: the simulation begins
// from the scene as it stands, at the first whole tick at or after
// motion.moment (the last frame's or the next one's).  To original: the
// scene takes back the simulated state at tick_count (motion_end), from
// which the original's stepping goes on.  In the title only its progress
// follows (the line and phase of tick_count).  The same choice does nothing.
void change_demo_motion(MotionChoice choice);

// The first tick the animation simulates when it follows the title at
// moment m: where the title's last line ran out, or the first whole tick at
// or after m when a key ended the title earlier.
int32_t animation_start_tick(Moment m);

// The background under frame m: the screen-sized window of the background
// at the camera of m - 3 ticks (the original's three-buffer lag), or null
// (black) before the run's third tick.
const uint8_t* lagged_background_window(Moment m);

// One frame of the animation at moment m, smooth: the simulation moves on
// to the tick after m, the fish and the camera are placed at m, the ripple
// runs on its real clock, and the frame is presented.
void animation_frame_at(Moment m);
