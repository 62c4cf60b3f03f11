/*
 * Renders one frame of the fish. Vertices go through their own matrices into
 * scratch.view_vertices, and faces are keyed by depth, sorted and handed to draw_faces.
 */
#include "scene/render.h"

#include "raster/raster_state.h"
#include "scene/math3d.h"

void scene_render() {
    // Written on every call, so they hold whenever the filler runs.
    // At detail K the same view is K times as many pixels across.
    const int32_t k = raster.detail;
    // For example K = 2 gives (320, 320, 200).
    raster.projection = Projection{160 * k, 160 * k, 100 * k};
    raster.clip_x_max = raster.screen_width;
    raster.clip_y_max = raster.screen_height;

    for (int32_t i = 0; i < scene.vertex_count; ++i) {
        const MeshVertex& m = scene.mesh_vertices[i];
        Vec3d p;
        transform_point(*m.position_matrix, m.position, p);
        Vec3d n;
        transform_direction(*m.normal_matrix, m.normal, n);
        ViewVertex& v = scene.scratch.view_vertices[i];
        // Saturation keeps far-off values inside the int32 range.
        v.view = Vec3i{trunc_saturated(p.x), trunc_saturated(p.y), trunc_saturated(p.z)};
        v.light_normal = Vec3i{trunc_saturated(n.x), trunc_saturated(n.y), trunc_saturated(n.z)};
    }

    for (int32_t f = 0; f < scene.face_count; ++f) {
        const SceneFace& face = scene.scene_faces[f];
        const int32_t z0 = face.vertex[0]->view.z;
        const int32_t z1 = face.vertex[1]->view.z;
        const int32_t z2 = face.vertex[2]->view.z;
        const int32_t sum = wrap_add(wrap_add(z0, z1), z2);
        // The nearest corner has the largest z. For z = -100, -200, -300: -100 + (-600/6) = -200.
        const double key = int_max(int_max(z0, z1), z2) + sum * 0.16666666666666666;
        scene.scratch.depth_entries[f] = DepthEntry{trunc_saturated(key), &face};
    }

    depth_sort(scene.scratch.depth_entries, scene.scratch.depth_entries + scene.face_count);
    // draw_faces requires at least one entry.
    if (scene.face_count > 0) draw_faces(scene.face_count, scene.scratch.depth_entries);
}
