#pragma once
// The scene's records: the fish, its mesh and the faces' depth order.
#include <cstdint>

#include "scene/math3d.h"

inline constexpr int heading_history_length = 28;
inline constexpr int segment_count = 7;

struct FishState {
    Vec3i position;      // the nose, 16.16
    Vec3i target;        // the point the fish steers to
    EulerAngles angles;  // pitch, heading with sway, roll
    int32_t yaw;         // steering heading without the sway
    int32_t last_target_tick;
    int32_t last_tick;
    int32_t frame_ticks;                              // -1 before the first call
    int32_t heading_history[heading_history_length];  // entry 0 the newest
};

inline constexpr int max_vertices = 64;
inline constexpr int max_faces = 112;
inline constexpr int ring_count = 7;

struct MeshVertex {
    Vec3d position;                   // model space, 16.16
    Vec3d normal;                     // length 4161536.0 (63.5 units)
    const Matrix4d* position_matrix;  // model -> view, recomputed every frame
    const Matrix4d* normal_matrix;    // model -> light frame (rotation only)
};

struct ViewVertex {
    Vec3i view;          // view-space position, truncated
    Vec3i light_normal;  // normal in the light frame, truncated
};

struct SceneFace {
    ViewVertex* vertex[3];     // a, b, c
    const uint8_t* light_map;  // assets.light_maps (spot map; ring map at +65536)
    const uint8_t* shade;      // assets.shade_table
};

struct DepthEntry {
    int32_t key;  // view z of the nearest corner plus half the mean z; smaller is farther
    const SceneFace* face;
};
