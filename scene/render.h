#pragma once
// One frame of the fish: transform, depth keys, sort, draw list.
#include <cstdint>

#include "raster/fill_triangle.h"
#include "scene/mesh.h"
#include "scene/scene_state.h"  // scene.scratch: view_vertices, depth_entries, draw_list_triangle

inline constexpr int32_t near_z = -32768;  // 16.16; a point is in front when z < near_z
// A projected coordinate beyond this many pixels from the centre drops the face.
inline constexpr int32_t max_projected = 30000;  // original pixels

// Draws the fish into the draw buffer (raster.frame_buffers[0]): sets the
// projection and the clip window of raster, transforms the vertices into
// scene.scratch.view_vertices, keys and sorts the faces back to front into
// scene.scratch.depth_entries, draws them.
void scene_render();

// Quicksort with the first entry as pivot; ascending keys.  Entries equal to
// a pivot end up before it, so equal keys come out in reverse order.
void depth_sort(DepthEntry* begin, DepthEntry* end);

// Light-map coordinates, near clip, projection, culling and filler calls
// for entries[0 .. count-1], in that order.  count >= 1.  Each triangle
// goes to the filler in scene.scratch.draw_list_triangle, rebuilt per triangle.
void draw_faces(int32_t count, const DepthEntry* entries);

// A face after light-map coordinates, near clipping and projection: 0, 3
// or 4 corners (0 also when a projected coordinate lies beyond
// max_projected).  draw_faces draws corners (0, 1, 2) and, for 4, (0, 2, 3).
// Projects with raster.projection, made for raster.detail K: at K > 1 the
// corners are projected at K times the focal length; which faces are
// dropped and which face the viewer is decided on the original projection
// (`original_x`, `original_y`: the corners' screen positions at K = 1, the
// same as `corner`'s there), so that every K keeps and culls the same faces.
struct FacePolygon {
    const uint8_t* map;  // face.light_map (spot map) or + 65536 (ring map)
    int32_t count;
    FillVertex corner[4];
    int32_t original_x[4];
    int32_t original_y[4];
};
FacePolygon face_polygon(const SceneFace& face);

// Back-face test on screen positions, in wrapping 32-bit arithmetic:
// (x2 - x1)(y0 - y1) - (x0 - x1)(y2 - y1) < 0.
bool faces_viewer(const FillVertex& a, const FillVertex& b, const FillVertex& c);
// The same on the corners i, j, k of a polygon's original positions.
bool original_faces_viewer(const FacePolygon& polygon, int i, int j, int k);
