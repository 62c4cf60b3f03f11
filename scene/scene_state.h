#pragma once
// Everything of the scene that changes while the demo runs, in one record:
// the mesh, the fish and its random generator, the camera and the matrices
// of a frame, the wave tables and the draw list's scratch.  scene_reset()
// puts the whole record back to its start values at once, so a second run
// of the demo in one process starts exactly as the first.
//
// tick_count is not part of it: it belongs to the clock; nor is the
// projection: the raster holds it (raster.projection).
#include <cstdint>

#include "raster/fill_triangle.h"
#include "raster/raster_state.h"
#include "scene/math3d.h"
#include "scene/scene_types.h"

inline constexpr FishState fish_start = {
    {-88473600, -32768000, 0},         // (-1350, -500, 0) units
    {58982400, -16384000, -16384000},  // (900, -250, -250) units
    {0, 0, 0},
    0,
    0,
    0,
    -1,
    {},
};
inline constexpr Vec3i camera_start = {0, 0, 30801920};  // z 470 units

// Rewritten every frame before it is read, so no frame hands anything in it
// to the next: scene_render fills view_vertices and depth_entries, and
// draw_faces rebuilds draw_list_triangle for every triangle it hands to the
// filler.  Kept in the record for its fixed place (scene_faces point into
// view_vertices).
struct SceneScratch {
    ViewVertex view_vertices[max_vertices]{};  // index i matches mesh_vertices[i]
    DepthEntry depth_entries[max_faces]{};     // one per face, sorted back to front
    FillTriangle draw_list_triangle{};
};

// What one tick of the simulation leaves for drawing moments between ticks.
struct TickState {
    FishState fish;
    Matrix4d body_matrix;
    uint32_t random_state;
    Vec3i camera_position;
};

// The smooth motion's simulation: one step per tick from start_tick on,
// the last ticks' states kept (tick T at T % motion_history_length).
inline constexpr int motion_history_length = 8;
struct MotionHistory {
    bool started = false;
    int32_t start_tick = 0;   // the first tick stepped
    int32_t newest_tick = 0;  // start_tick - 1 until the first step
    TickState before{};       // every tick before start_tick: the scene as the animation found it
    TickState ticks[motion_history_length]{};
};

struct SceneState {
    // The mesh, built by scene_init.
    MeshVertex mesh_vertices[max_vertices]{};
    SceneFace scene_faces[max_faces]{};
    int32_t vertex_count = 0;
    int32_t face_count = 0;

    // The fish and its generator (a 32-bit LCG, state 1 at start, never reseeded).
    FishState fish = fish_start;
    uint32_t random_state = 1;
    Matrix4d body_matrix{};
    Matrix4d segment_matrices[segment_count]{};
    Matrix4d segment_normal_matrices[segment_count]{};

    // The camera and the matrices view_update composes.
    Vec3i camera_position = camera_start;
    Matrix4d camera_matrix{};
    Matrix4d view_matrix{};
    Matrix4d nose_matrix{};
    Matrix4d ring_matrices[segment_count]{};
    Matrix4d light_matrix{};
    Matrix4d nose_normal_matrix{};

    // The ripple at the raster's detail K: per screen column a source column
    // (0..320K-1), per screen row a source-row byte offset (row * 320K); the
    // first 320K and 200K entries are used.
    int32_t wave_columns[max_screen_width]{};
    int32_t wave_rows[max_screen_height]{};

    MotionHistory motion_history;

    SceneScratch scratch;
};

extern SceneState scene;

// Puts scene back to its start values, as before scene_init.
void scene_reset();
