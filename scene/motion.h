#pragma once
// Smooth motion: the fish simulated once per tick, whatever the frame rate,
// and drawn at any moment between two ticks.  The history lives in
// scene.motion_history.
#include <cstdint>

#include "scene/math3d.h"

// A moment in ticks since the run's clock started: tick + fraction, the
// fraction in [0, 1).
struct Moment {
    int32_t tick;
    double fraction;
};

// `tick` and `fraction` of a tick kept in [0, 1): a clock read late in a
// tick does not carry the moment past the next one.
Moment moment_in_tick(int32_t tick, double fraction);

// `now`, or `last` when `now` is earlier: the moments shown never go back.
Moment moment_no_earlier(Moment last, Moment now);

// The first whole tick at or after m.
int32_t first_tick_from(Moment m);

// The simulation starts: every tick before `start_tick` keeps the scene as
// it stands now (the fish, its matrix, its generator, the camera).
void motion_begin(int32_t start_tick);

// Steps the fish (fish_update_at, one tick elapsed each) through every tick
// up to `tick`.  Ticks only move on: a tick already stepped is not stepped again.
void motion_simulate_to(int32_t tick);

// The simulation ends, its state at `tick` back in the scene (the fish,
// its matrix, its generator, the camera), stepped to it first if need be:
// the newest simulated state not after `tick`, so that the original's
// stepping, which goes on from here at tick_count = `tick` or later, never
// counts ticks backwards.  `tick` must be at least the moment of the last
// frame drawn (motion_pose_at).  Does nothing when not started.
void motion_end(int32_t tick);

// The camera at moment m (x and y between the two ticks around it, z fixed).
// m.tick + 1 must have been simulated and m.tick must lie within the last
// motion_history_length ticks (or before start_tick).
Vec3i motion_camera_at(Moment m);

// scene.fish (position, angles and heading history), its matrices and
// scene.camera_position at moment m: positions linearly between the two
// ticks around m, angles the short way round.  At a whole tick they are
// exactly that tick's.  The simulation's own state stays in the history.
void motion_pose_at(Moment m);

// The ripple's clock at m: 2 m / 3, the original's (tick x 2) / 3 as a real number.
double motion_ripple_clock(Moment m);
