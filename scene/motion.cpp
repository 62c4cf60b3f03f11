/*
 * Simulates the fish one tick at a time into a ring of eight TickStates and draws any moment by
 * blending the two ticks around it. motion_begin snapshots the scene as the state of every earlier
 * tick. motion_simulate_to restores the newest state, steps it with fish_update_at and stores the
 * result. motion_pose_at overwrites scene.fish and the camera with a blend, and motion_end puts
 * one tick's state back.
 */
#include "scene/motion.h"

#include <algorithm>
#include <cmath>

#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/scene_state.h"

namespace {

TickState current_state() { return {scene.fish, scene.body_matrix, scene.random_state, scene.camera_position}; }

void restore(const TickState& state) {
    scene.fish = state.fish;
    scene.body_matrix = state.body_matrix;
    scene.random_state = state.random_state;
    scene.camera_position = state.camera_position;
}

// The unsigned cast maps negative ticks too: tick -1 gives 4294967295 % 8 = 7.
TickState& slot(int32_t tick) {
    return scene.motion_history.ticks[static_cast<uint32_t>(tick) % motion_history_length];
}

// A slot holds only the latest stepped tick with that remainder. Older ticks in the same slot are
// overwritten.
const TickState& state_at(int32_t tick) {
    const MotionHistory& history = scene.motion_history;
    return tick < history.start_tick ? history.before : slot(tick);
}

// From a towards b by f in [0, 1), truncated towards a; a itself at f = 0.
int32_t between(int32_t a, int32_t b, double f) {
    // The difference is taken in int64, so it cannot overflow. For a = 20, b = 10, f = 0.55:
    // trunc(-5.5) = -5, giving 15.
    const double step = std::trunc(static_cast<double>(int64_t{b} - a) * f);
    return static_cast<int32_t>(a + static_cast<int64_t>(step));
}

// Angles of 2^32 per turn, the short way round.
int32_t angle_between(int32_t a, int32_t b, double f) {
    // wrap_sub gives the signed short-way difference. For a = 2147483000 and b = -2147483000 it
    // gives +1296, crossing the wrap.
    const double step = std::trunc(static_cast<double>(wrap_sub(b, a)) * f);
    return wrap_add(a, static_cast<int32_t>(step));
}

Vec3i camera_between(const TickState& a, const TickState& b, double f) {
    return {between(a.camera_position.x, b.camera_position.x, f), between(a.camera_position.y, b.camera_position.y, f),
            a.camera_position.z};
}

}  // namespace

Moment moment_in_tick(int32_t tick, double fraction) {
    // The clamp stops just below 1.0.
    return Moment{tick, std::clamp(fraction, 0.0, std::nextafter(1.0, 0.0))};
}

Moment moment_no_earlier(Moment last, Moment now) {
    if (now.tick < last.tick || (now.tick == last.tick && now.fraction < last.fraction)) return last;
    return now;
}

// For example (5, 0) gives 5 and (5, 0.3) gives 6.
int32_t first_tick_from(Moment m) { return m.tick + (m.fraction > 0 ? 1 : 0); }

void motion_begin(int32_t start_tick) {
    MotionHistory& history = scene.motion_history;
    history.started = true;
    history.start_tick = start_tick;
    // The first step, for start_tick, then restores from before.
    history.newest_tick = start_tick - 1;
    history.before = current_state();
}

void motion_simulate_to(int32_t tick) {
    MotionHistory& history = scene.motion_history;
    if (!history.started) return;
    while (history.newest_tick < tick) {
        const int32_t next = history.newest_tick + 1;
        // Restores first, because motion_pose_at may have left blended values in the scene.
        restore(state_at(history.newest_tick));
        fish_update_at(next);
        slot(next) = current_state();
        history.newest_tick = next;
    }
}

void motion_end(int32_t tick) {
    MotionHistory& history = scene.motion_history;
    if (!history.started) return;
    motion_simulate_to(tick);
    restore(state_at(tick));
    history.started = false;
}

Vec3i motion_camera_at(Moment m) { return camera_between(state_at(m.tick), state_at(m.tick + 1), m.fraction); }

void motion_pose_at(Moment m) {
    const TickState& a = state_at(m.tick);
    const TickState& b = state_at(m.tick + 1);
    const double f = m.fraction;
    FishState& fish = scene.fish;
    // Takes the non-blended fields (target, yaw, tick counters) from the earlier tick.
    fish = a.fish;
    fish.position = {between(a.fish.position.x, b.fish.position.x, f), between(a.fish.position.y, b.fish.position.y, f),
                     between(a.fish.position.z, b.fish.position.z, f)};
    fish.angles = {angle_between(a.fish.angles.pitch, b.fish.angles.pitch, f),
                   angle_between(a.fish.angles.heading, b.fish.angles.heading, f),
                   angle_between(a.fish.angles.roll, b.fish.angles.roll, f)};
    for (int i = 0; i < heading_history_length; ++i)
        fish.heading_history[i] = angle_between(a.fish.heading_history[i], b.fish.heading_history[i], f);
    fish_pose();
    scene.camera_position = camera_between(a, b, f);
}

// For example tick 3 with fraction 0.5 gives 7/3.
double motion_ripple_clock(Moment m) { return (2.0 * m.tick + 2.0 * m.fraction) / 3.0; }
