#include "scene/render.h"

#include "assets/light_tables.h"
#include "raster/filler.h"
#include "raster/wrap32.h"
#include "scene/math3d.h"

namespace {

// One endpoint of an edge: view position (16.16) and light-map cell.
struct ClipPoint {
    int32_t x, y, z;
    int32_t u, v;  // kept to 16 bits
};

inline int32_t low16(int32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
}

void flip_cell(int32_t& u, int32_t& v) {
    const uint16_t cell = assets.light_flip_table[((v & 255) << 8) | (u & 255)];
    u = cell & 255;
    v = cell >> 8;
}

inline bool in_front(const ClipPoint& p) { return p.z < near_z; }

// Moves `moved` onto the near plane along the edge towards `other` (in front).
void move_to_near_plane(ClipPoint& moved, const ClipPoint& other) {
    const int64_t behind = wrap_sub(moved.z, near_z);  // moved.z + 32768 >= 0
    const int64_t depth = wrap_sub(moved.z, other.z);  // > 0
    auto step = [&](int32_t q, int32_t toward) { return low32(q + int64_t{wrap_sub(toward, q)} * behind / depth); };
    moved.x = step(moved.x, other.x);
    moved.y = step(moved.y, other.y);
    moved.u = low16(step(moved.u, other.u));
    moved.v = low16(step(moved.v, other.v));
    moved.z = near_z;
}

}  // namespace

void depth_sort(DepthEntry* begin, DepthEntry* end) {
    while (end - begin >= 2) {
        const DepthEntry pivot = *begin;
        DepthEntry* hole = begin;
        DepthEntry* last = end - 1;
        while (hole != last) {
            if (hole[1].key <= pivot.key) {
                hole[0] = hole[1];
                ++hole;
            } else {
                const DepthEntry t = hole[1];
                hole[1] = *last;
                *last = t;
                --last;
            }
        }
        *hole = pivot;
        // Recurse into the smaller side, loop on the larger: same order,
        // bounded stack.
        if (hole - begin < end - (hole + 1)) {
            depth_sort(begin, hole);
            begin = hole + 1;
        } else {
            depth_sort(hole + 1, end);
            end = hole;
        }
    }
}

namespace {

bool faces_viewer_at(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy) {
    const int32_t d =
        wrap_sub(wrap_mul(wrap_sub(cx, bx), wrap_sub(ay, by)), wrap_mul(wrap_sub(ax, bx), wrap_sub(cy, by)));
    return d < 0;
}

}  // namespace

bool faces_viewer(const FillVertex& a, const FillVertex& b, const FillVertex& c) {
    return faces_viewer_at(a.screen_x, a.screen_y, b.screen_x, b.screen_y, c.screen_x, c.screen_y);
}

bool original_faces_viewer(const FacePolygon& p, int i, int j, int k) {
    return faces_viewer_at(p.original_x[i], p.original_y[i], p.original_x[j], p.original_y[j], p.original_x[k],
                           p.original_y[k]);
}

FacePolygon face_polygon(const SceneFace& face) {
    FacePolygon out;
    out.count = 0;

    // Light-map cells from the light-frame normals; normals turned away from
    // the light take the flipped cell.
    ClipPoint corner[3];
    int32_t normal_z_sum = 0;
    for (int i = 0; i < 3; ++i) {
        const ViewVertex& vv = *face.vertex[i];
        ClipPoint& c = corner[i];
        c.x = vv.view.x;
        c.y = vv.view.y;
        c.z = vv.view.z;
        c.u = low16((vv.light_normal.x >> 16) + 128);
        c.v = low16((vv.light_normal.y >> 16) + 128);
        if (vv.light_normal.z > 0) flip_cell(c.u, c.v);
        normal_z_sum = wrap_add(normal_z_sum, vv.light_normal.z);
    }
    // A face turned away from the light as a whole takes the ring map, whose
    // flipped cells light it like the spot map would the other way round.
    out.map = face.light_map;
    if (normal_z_sum > 0) {
        out.map = face.light_map + 256 * 256;
        for (ClipPoint& c : corner) flip_cell(c.u, c.v);
    }

    // Near clipping per edge A->B, B->C, C->A; each edge owns its endpoints.
    ClipPoint emitted[4];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        ClipPoint start = corner[i];
        ClipPoint end = corner[(i + 1) % 3];
        const bool start_in = in_front(start);
        const bool end_in = in_front(end);
        if (!start_in && !end_in) continue;
        if (start_in && !end_in) {
            move_to_near_plane(end, start);
        } else if (!start_in) {
            move_to_near_plane(start, end);
            emitted[n++] = start;
        }
        emitted[n++] = end;
    }

    // Projection; one coordinate out of range (at the original detail)
    // drops the whole face.
    const Projection& projection = raster.projection;
    const int32_t k = raster.detail;
    const int32_t original_focal_length = projection.focal_length / k;
    const int32_t original_centre_x = projection.centre_x / k;
    const int32_t original_centre_y = projection.centre_y / k;
    for (int i = 0; i < n; ++i) {
        const ClipPoint& p = emitted[i];
        const int64_t qx = int64_t{p.x} * original_focal_length / p.z;
        const int64_t qy = int64_t{p.y} * original_focal_length / p.z;
        if (qx < -max_projected || qx > max_projected || qy < -max_projected || qy > max_projected) return out;
        out.original_x[i] = static_cast<int16_t>(original_centre_x - qx);
        out.original_y[i] = static_cast<int16_t>(original_centre_y + qy);
        FillVertex& v = out.corner[i];
        v.screen_x = out.original_x[i];
        v.screen_y = out.original_y[i];
        if (k != 1) {
            // Within 30000 K + K - 1 of the centre: 32 bits hold it.
            v.screen_x = static_cast<int32_t>(projection.centre_x - int64_t{p.x} * projection.focal_length / p.z);
            v.screen_y = static_cast<int32_t>(projection.centre_y + int64_t{p.y} * projection.focal_length / p.z);
        }
        v.u = static_cast<int16_t>(p.u);
        v.v = static_cast<int16_t>(p.v);
        v.view_x = p.x;
        v.view_y = p.y;
        v.view_z = p.z;
    }
    out.count = n;
    return out;
}

void draw_faces(int32_t count, const DepthEntry* entries) {
    FillTriangle& triangle = scene.scratch.draw_list_triangle;
    for (int32_t e = 0; e < count; ++e) {
        const SceneFace& face = *entries[e].face;
        const FacePolygon poly = face_polygon(face);
        if (poly.count < 3) continue;
        triangle.map = poly.map;
        triangle.pitch = 256;
        triangle.vertex[0] = poly.corner[0];
        triangle.vertex[1] = poly.corner[1];
        triangle.vertex[2] = poly.corner[2];
        if (original_faces_viewer(poly, 0, 1, 2)) fill_shaded_polygon(triangle, face.shade);
        if (poly.count == 4) {
            // The quad's second half, tested on its own.
            triangle.vertex[0] = poly.corner[0];
            triangle.vertex[1] = poly.corner[2];
            triangle.vertex[2] = poly.corner[3];
            if (original_faces_viewer(poly, 0, 2, 3)) fill_shaded_polygon(triangle, face.shade);
        }
    }
}
