#pragma once
// Everything of the scene that changes while the demo runs, in one record:
// the mesh, the fish and its random generator, the camera and the matrices
// of a frame, the wave tables and the draw list's work.  scene_reset() puts
// the whole record back to its start values at once, so a second run of the
// demo in one process starts exactly as the first.  The names below are the
// parts' own names, used throughout the scene code.
//
// tick_count is not part of it: it belongs to the clock.
#include <cstdint>

#include "raster/fill_polygon.h"
#include "raster/raster_context.h"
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

struct SceneState {
    // The mesh, built by scene_init.
    MeshVertex mesh_vertices[max_vertices]{};
    ViewVertex view_vertices[max_vertices]{};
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

    // The draw list: sort order, projection, and the record handed to the filler.
    DepthEntry depth_entries[max_faces]{};
    int32_t focal_length = 0;  // 160K once scene_render has run
    int32_t centre_x = 0;      // 160K
    int32_t centre_y = 0;      // 100K
    int32_t projection_detail = 1;  // K: focal_length and centre are K times the original's
    FillPolygon draw_list_polygon{};
};

extern SceneState scene_state;

// Puts scene_state back to its start values, as before scene_init.
void scene_reset();

inline MeshVertex (&mesh_vertices)[max_vertices] = scene_state.mesh_vertices;
inline ViewVertex (&view_vertices)[max_vertices] = scene_state.view_vertices;
inline SceneFace (&scene_faces)[max_faces] = scene_state.scene_faces;
inline int32_t& vertex_count = scene_state.vertex_count;
inline int32_t& face_count = scene_state.face_count;

inline FishState& fish = scene_state.fish;
inline Matrix4d& body_matrix = scene_state.body_matrix;
inline Matrix4d (&segment_matrices)[segment_count] = scene_state.segment_matrices;
inline Matrix4d (&segment_normal_matrices)[segment_count] = scene_state.segment_normal_matrices;

inline Vec3i& camera_position = scene_state.camera_position;
inline Matrix4d& camera_matrix = scene_state.camera_matrix;
inline Matrix4d& view_matrix = scene_state.view_matrix;
inline Matrix4d& nose_matrix = scene_state.nose_matrix;
inline Matrix4d (&ring_matrices)[segment_count] = scene_state.ring_matrices;
inline Matrix4d& light_matrix = scene_state.light_matrix;
inline Matrix4d& nose_normal_matrix = scene_state.nose_normal_matrix;

inline int32_t (&wave_columns)[max_screen_width] = scene_state.wave_columns;
inline int32_t (&wave_rows)[max_screen_height] = scene_state.wave_rows;

inline DepthEntry (&depth_entries)[max_faces] = scene_state.depth_entries;
inline int32_t& focal_length = scene_state.focal_length;
inline int32_t& centre_x = scene_state.centre_x;
inline int32_t& centre_y = scene_state.centre_y;
inline int32_t& projection_detail = scene_state.projection_detail;
inline FillPolygon& draw_list_polygon = scene_state.draw_list_polygon;
