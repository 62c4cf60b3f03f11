#pragma once
// The fish mesh, generated once by scene_init: 58 vertices, 112 faces.
#include <cstdint>

#include "scene/math3d.h"
#include "scene/scene_state.h"  // scene.mesh_vertices, scene.scene_faces and their counts

extern const double ring_width[ring_count];
extern const double ring_height[ring_count];
extern const double ring_z[ring_count];           // 16.16
inline constexpr double tail_tip_z = 13631488.0;  // 208 units

void scene_init();
