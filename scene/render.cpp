#include "scene/render.h"

#include "raster/raster_context.h"
#include "scene/math3d.h"


void scene_render()
{
    // Written on every call, so they hold whenever the filler runs.
    // At detail K the same view is K times as many pixels across.
    const int32_t k = raster_detail;
    focal_length = 160 * k;
    centre_x = 160 * k;
    centre_y = 100 * k;
    projection_detail = k;
    raster_context.clip_x_max = screen_width;
    raster_context.clip_y_max = screen_height;
    raster_context.centre_x = centre_x;
    raster_context.centre_y = centre_y;
    raster_context.focal_length = focal_length;

    for (int32_t i = 0; i < vertex_count; ++i) {
        const MeshVertex& m = mesh_vertices[i];
        Vec3d p;
        transform_point(*m.position_matrix, m.position, p);
        Vec3d n;
        transform_direction(*m.normal_matrix, m.normal, n);
        ViewVertex& v = view_vertices[i];
        v.view = Vec3i{trunc_saturated(p.x), trunc_saturated(p.y), trunc_saturated(p.z)};
        v.light_normal = Vec3i{trunc_saturated(n.x), trunc_saturated(n.y), trunc_saturated(n.z)};
    }

    for (int32_t f = 0; f < face_count; ++f) {
        const SceneFace& face = scene_faces[f];
        const int32_t z0 = face.vertex[0]->view.z;
        const int32_t z1 = face.vertex[1]->view.z;
        const int32_t z2 = face.vertex[2]->view.z;
        const int32_t sum = wrap_add(wrap_add(z0, z1), z2);
        const double key = int_max(int_max(z0, z1), z2) + sum * 0.16666666666666666;
        depth_entries[f] = DepthEntry{trunc_saturated(key), &face};
    }

    depth_sort(depth_entries, depth_entries + face_count);
    if (face_count > 0)
        draw_faces(face_count, depth_entries);
}
