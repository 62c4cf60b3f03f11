#pragma once
// One frame of the fish: transform, depth keys, sort, draw list.
#include <cstdint>

#include "scene/mesh.h"

struct DepthEntry {
    int32_t key;  // smaller is farther
    const SceneFace* face;
};

extern DepthEntry depth_entries[max_faces];

// Projection of the draw list; written every frame by scene_render.
extern int32_t focal_length;  // 160
extern int32_t centre_x;      // 160
extern int32_t centre_y;      // 100
inline constexpr int32_t near_z = -32768;  // a point is in front when z < near_z

// Draws the fish into the draw buffer (raster_context.frame_buffers[0]).
void scene_render();

// Quicksort with the first entry as pivot; ascending keys.
void depth_sort(DepthEntry* begin, DepthEntry* end);

// Light-map coordinates, near clip, projection, culling, filler calls.
void draw_faces(int32_t count, const DepthEntry* entries);
