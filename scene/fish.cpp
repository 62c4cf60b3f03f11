#include "scene/fish.h"

#include <cmath>

#include "numeric/exact_math.h"
#include "scene/camera.h"
#include "scene/mesh.h"
#include "scene/tick_count.h"

namespace {

constexpr double pi = 3.141592653589793;
constexpr int32_t max_frame_ticks = 100;
constexpr int32_t target_timeout_ticks = 1280;                 // 20 s
constexpr double target_reached_squared = 1546188226560000.0;  // (600 units)^2
constexpr double target_spacing_squared = 2.473901162496e16;   // (2400 units)^2
constexpr int32_t target_y_limit = 32768000;                   // 500 units
constexpr int32_t max_turn = 33554432;                         // 1/128 turn per frame
constexpr double inverse_random_max = 3.051850947599719e-05;   // 1/32767

double squared_length(const Vec3i& d) {
    const double x = d.x, y = d.y, z = d.z;
    return x * x + y * y + z * z;
}

Vec3i difference(const Vec3i& a, const Vec3i& b) {
    return {wrap_sub(a.x, b.x), wrap_sub(a.y, b.y), wrap_sub(a.z, b.z)};
}

// Positive only for a difference of 1..2^31-1; anything beyond the int32
// range counts as negative.
int32_t turn_sign(double diff) { return diff >= 1.0 && diff <= 2147483647.0 ? 1 : -1; }

int32_t limited_turn(int32_t sign, double magnitude) {
    const double whole = std::fmin(std::trunc(magnitude), static_cast<double>(max_turn));
    return sign * static_cast<int32_t>(whole);
}

// Normals go into the light frame, which never moves: its inverse is built once.
const Matrix4d& light_frame_inverse() {
    static const Matrix4d inverse = [] {
        Matrix4d frame, result;
        matrix_from_angles(light_angles, {0, 0, 0}, frame);
        matrix_invert(frame, result);
        return result;
    }();
    return inverse;
}

// Angles as doubles in 2^32 per turn: atan2 over pi, times 2^31.
double angle_from_atan2(double y, double x) { return exact_atan2(y, x) / pi * 2147483648.0; }

void choose_target() {
    const Vec3i old = scene.fish.target;
    Vec3i d;
    do {
        const int32_t r1 = fish_random();
        const int32_t r2 = fish_random();
        const int32_t r3 = fish_random();
        scene.fish.target.x = static_cast<int32_t>(r1 * 235929600.0 * inverse_random_max + (-117964800.0));
        int32_t y = static_cast<int32_t>((r2 * 65536000.0 * inverse_random_max + (-34492631.0)) * 0.3333333333333333 +
                                         scene.fish.target.y);
        if (y < -target_y_limit) y = -target_y_limit;
        if (y > target_y_limit) y = target_y_limit;
        scene.fish.target.y = y;
        scene.fish.target.z = static_cast<int32_t>(r3 * 32768000.0 * inverse_random_max + (-16384000.0));
        d = difference(scene.fish.target, old);
    } while (squared_length(d) < target_spacing_squared);
}

}  // namespace

int32_t heading_turn(double wanted, int32_t yaw) {
    const double diff = std::trunc(wanted - yaw);
    const double magnitude = exact_pow(std::fabs(diff) * 2.9802322387695314e-09, 5) * 2097152.0;
    return limited_turn(turn_sign(diff), magnitude);
}

int32_t pitch_turn(double wanted, int32_t pitch) {
    const double diff = std::trunc(wanted - pitch);
    const double magnitude = exact_pow(std::fabs(diff) * 3.725306316238075e-09, 3) * 393216.0;
    return limited_turn(turn_sign(diff), magnitude);
}

int32_t fish_random() {
    uint32_t& state = scene.random_state;
    state = state * 1103515245u + 12345u;
    return static_cast<int32_t>((state >> 16) & 32767u);
}

namespace {

// One step of the fish; `clock()` gives the tick each part reads (the live
// tick_count, read afresh at each part, or one fixed tick).
template <class Clock>
void fish_step(Clock clock) {
    // 1. Ticks since the previous call; the first call and long gaps count 0.
    {
        const int32_t now = clock();
        if (scene.fish.frame_ticks < 0) {
            scene.fish.frame_ticks = 0;
        } else {
            const int32_t d = wrap_sub(now, scene.fish.last_tick);
            scene.fish.frame_ticks = d <= max_frame_ticks ? d : 0;
        }
        scene.fish.last_tick = now;
    }

    // 2. Forward along the previous frame's local -z, 2.5 units per tick.
    {
        const int32_t speed = wrap_sub(0, wrap_mul(wrap_mul(5, scene.fish.frame_ticks), 65536)) / 2;
        Vec3d delta;
        transform_direction(scene.body_matrix, {0.0, 0.0, static_cast<double>(speed)}, delta);
        scene.fish.position.x = trunc_saturated(scene.fish.position.x + delta.x);
        scene.fish.position.y = trunc_saturated(scene.fish.position.y + delta.y);
        scene.fish.position.z = trunc_saturated(scene.fish.position.z + delta.z);
    }

    // 3. A new target when this one is reached or has been chased too long.
    Vec3i d = difference(scene.fish.target, scene.fish.position);
    {
        const int32_t now = clock();
        if (squared_length(d) < target_reached_squared ||
            wrap_sub(now, scene.fish.last_target_tick) > target_timeout_ticks) {
            choose_target();
            scene.fish.last_target_tick = now;
            d = difference(scene.fish.target, scene.fish.position);
        }
    }

    // 4. Heading: turn harder the further the target lies off course.
    {
        const double wanted =
            angle_from_atan2(static_cast<double>(wrap_sub(0, d.x)), static_cast<double>(wrap_sub(0, d.z)));
        scene.fish.yaw = wrap_add(scene.fish.yaw, heading_turn(wanted, scene.fish.yaw));
    }

    // 5. Sway the head about the steering heading.
    {
        const int32_t now = clock();
        const double h =
            exact_sin(std::fmod(now * 0.03333333333333333, 6.251769380643688)) * 536870912.0 + scene.fish.yaw;
        scene.fish.angles.heading = trunc_wrapped(h);
    }

    // 6. Pitch towards the target's elevation.
    {
        const double dx = d.x, dy = d.y, dz = d.z;
        const double horizontal = std::sqrt(dz * dz + dx * dx);
        const double wanted = angle_from_atan2(dy, horizontal);
        scene.fish.angles.pitch = wrap_add(scene.fish.angles.pitch, pitch_turn(wanted, scene.fish.angles.pitch));
    }

    // 7. Remember the heading; bank by the change since the last frame.
    int32_t* const h = scene.fish.heading_history;
    for (int i = heading_history_length - 1; i >= 1; --i) h[i] = h[i - 1];
    h[0] = scene.fish.angles.heading;
    scene.fish.angles.roll = wrap_mul(5, wrap_sub(h[0], h[1]));

    // 8 and 9.
    fish_pose();

    // 10.
    camera_follow();
}

}  // namespace

void fish_update() {
    fish_step([] { return tick_count.load(); });
}

void fish_update_at(int32_t tick) {
    fish_step([tick] { return tick; });
}

void fish_pose() {
    const int32_t* const h = scene.fish.heading_history;

    // 8. The head.
    matrix_from_angles(scene.fish.angles, scene.fish.position, scene.body_matrix);

    // 9. The body chain: each segment takes an older heading and hangs
    //    behind the centre of the ring before it.
    {
        const Matrix4d& light_inverse = light_frame_inverse();

        Vec3d p = {static_cast<double>(scene.fish.position.x), static_cast<double>(scene.fish.position.y),
                   static_cast<double>(scene.fish.position.z)};
        double z_prev = 0.0;
        for (int s = 0; s < segment_count; ++s) {
            const EulerAngles a = {scene.fish.angles.pitch, h[3 + 4 * s],
                                   wrap_mul(5, wrap_sub(h[2 + 4 * s], h[3 + 4 * s]))};
            Matrix4d rotation;
            matrix_from_angles(a, {0, 0, 0}, rotation);
            matrix_multiply(light_inverse, rotation, scene.segment_normal_matrices[s]);

            // The same rotation placed at the chain point (what
            // matrix_from_angles would give with that position).
            Matrix4d placed = rotation;
            placed.m[0][3] = trunc_saturated(p.x);
            placed.m[1][3] = trunc_saturated(p.y);
            placed.m[2][3] = trunc_saturated(p.z);
            Matrix4d back = {
                {{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, -z_prev}, {0.0, 0.0, 0.0, 1.0}}};
            matrix_multiply(placed, back, scene.segment_matrices[s]);

            z_prev = ring_z[s];
            const Vec3d ring_centre_model = {0.0, 0.0, z_prev};
            transform_point(scene.segment_matrices[s], ring_centre_model, p);
        }
    }
}
