#pragma once
// The fish mesh, generated once by scene_init: 58 vertices, 112 faces.
#include <cstdint>

#include "scene/math3d.h"

inline constexpr int max_vertices = 64;
inline constexpr int max_faces = 112;
inline constexpr int ring_count = 7;

struct MeshVertex {
    Vec3d position;                 // model space, 16.16
    Vec3d normal;                   // length 4161536.0 (63.5 units)
    const Matrix4d* position_matrix;  // model -> view, recomputed every frame
    const Matrix4d* normal_matrix;    // model -> light frame (rotation only)
};

struct ViewVertex {
    Vec3i view;          // view-space position, truncated
    Vec3i light_normal;  // normal in the light frame, truncated
};

struct SceneFace {
    ViewVertex* vertex[3];   // a, b, c
    const uint8_t* light_map;  // light_maps (spot map; ring map at +65536)
    const uint8_t* shade;      // shade_table
};

extern const double ring_width[ring_count];
extern const double ring_height[ring_count];
extern const double ring_z[ring_count];  // 16.16
inline constexpr double tail_tip_z = 13631488.0;  // 208 units

extern MeshVertex mesh_vertices[max_vertices];
extern ViewVertex view_vertices[max_vertices];
extern SceneFace scene_faces[max_faces];
extern int32_t vertex_count;
extern int32_t face_count;

void scene_init();

// Empties the mesh and the view vertices, as before scene_init.
void mesh_reset();
