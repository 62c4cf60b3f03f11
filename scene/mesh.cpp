/*
 * Generates the fish mesh once: a nose vertex, a tail tip and seven rings of eight vertices, which
 * gives 58 vertices. Caps and bands join them into 16 + 96 = 112 triangles. Each vertex keeps
 * pointers to the matrices that place it every frame. Each face points into scratch.view_vertices
 * at the same indices as mesh_vertices, so rendering reads transformed corners through the faces.
 * Normals are computed last, from the finished face list.
 */
#include "scene/mesh.h"

#include <cmath>

#include "assets/light_tables.h"
#include "numeric/exact_math.h"
#include "scene/camera.h"
#include "scene/fish.h"

// Per-ring scale factors for the ellipse half-widths. The z values run in steps of 32 units, for
// example 1048576 is 16 units.
const double ring_width[ring_count] = {0.65, 0.9, 1.0, 0.75, 0.2, 0.3, 0.3};
const double ring_height[ring_count] = {0.65, 0.9, 1.0, 0.75, 0.4, 0.6, 0.9};
const double ring_z[ring_count] = {1048576.0, 3145728.0, 5242880.0, 7340032.0, 9961472.0, 11534336.0, 13631488.0};

namespace {

constexpr double pi = 3.141592653589793;
constexpr int points_per_ring = 8;
constexpr int first_ring_vertex = 2;
constexpr int tail_ring_vertex = first_ring_vertex + (ring_count - 1) * points_per_ring;  // 50

void add_vertex(double x, double y, double z, const Matrix4d* position_matrix, const Matrix4d* normal_matrix) {
    // The normal stays zero until compute_vertex_normal fills it.
    MeshVertex& v = scene.mesh_vertices[scene.vertex_count++];
    v.position = {x, y, z};
    v.normal = {0.0, 0.0, 0.0};
    v.position_matrix = position_matrix;
    v.normal_matrix = normal_matrix;
}

void add_face(int a, int b, int c) {
    SceneFace& f = scene.scene_faces[scene.face_count++];
    f.vertex[0] = &scene.scratch.view_vertices[a];
    f.vertex[1] = &scene.scratch.view_vertices[b];
    f.vertex[2] = &scene.scratch.view_vertices[c];
    f.light_map = assets.light_maps;
    f.shade = assets.shade_table;
}

// Recovers the mesh index from the pointer offset into view_vertices.
int vertex_index(const ViewVertex* v) { return static_cast<int>(v - scene.scratch.view_vertices); }

// Sum of the unit normals of every face that uses the vertex, scaled to 63.5 units.
void compute_vertex_normal(int i) {
    Vec3d s = {0.0, 0.0, 0.0};
    for (int f = 0; f < scene.face_count; ++f) {
        const int a = vertex_index(scene.scene_faces[f].vertex[0]);
        const int b = vertex_index(scene.scene_faces[f].vertex[1]);
        const int c = vertex_index(scene.scene_faces[f].vertex[2]);
        if (a != i && b != i && c != i) continue;
        const Vec3d& pa = scene.mesh_vertices[a].position;
        const Vec3d& pb = scene.mesh_vertices[b].position;
        const Vec3d& pc = scene.mesh_vertices[c].position;
        const Vec3d e1 = {pb.x - pa.x, pb.y - pa.y, pb.z - pa.z};
        const Vec3d e2 = {pc.x - pa.x, pc.y - pa.y, pc.z - pa.z};
        // The cross product of the two edges follows the face's winding, so the tail cap's
        // reversed order gives an opposite normal.
        const Vec3d n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        s.x = s.x + n.x / length;
        s.y = s.y + n.y / length;
        s.z = s.z + n.z / length;
    }
    // The light-map coordinates rely on this length (4161536.0).
    const double divisor = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z) * 2.402958907480315e-07;
    scene.mesh_vertices[i].normal = {s.x / divisor, s.y / divisor, s.z / divisor};
}

}  // namespace

void scene_init() {
    scene.vertex_count = 0;
    scene.face_count = 0;

    add_vertex(0.0, 0.0, 0.0, &scene.nose_matrix, &scene.nose_normal_matrix);
    // Moves with ring 6's matrices, so the tip stays attached to the last ring.
    add_vertex(0.0, 0.0, tail_tip_z, &scene.ring_matrices[6], &scene.segment_normal_matrices[6]);
    for (int r = 0; r < ring_count; ++r) {
        for (int k = 0; k < points_per_ring; ++k) {
            // Eight points 45 degrees apart. At k = 2, theta is pi/2, so x is about 0 and y = 50
            // units x ring_height.
            const double theta = (2 * k) * pi * 0.125;
            add_vertex(-1310720.0 * exact_cos(theta) * ring_width[r], 3276800.0 * exact_sin(theta) * ring_height[r],
                       ring_z[r], &scene.ring_matrices[r], &scene.segment_normal_matrices[r]);
        }
    }

    for (int k = 0; k < points_per_ring; ++k) {
        const int next = (k + 1) % points_per_ring;
        add_face(0, first_ring_vertex + k, first_ring_vertex + next);
        // Same fan as the nose cap but with the corners reversed.
        add_face(1, tail_ring_vertex + next, tail_ring_vertex + k);
    }
    // Each quad between ring r (b) and ring r+1 (a) becomes two triangles: 6 bands x 8 x 2 = 96.
    for (int r = 0; r < ring_count - 1; ++r) {
        const int b = first_ring_vertex + points_per_ring * r;
        const int a = b + points_per_ring;
        for (int k = 0; k < points_per_ring; ++k) {
            const int next = (k + 1) % points_per_ring;
            add_face(b + k, a + next, b + next);
            add_face(a + next, b + k, a + k);
        }
    }

    // Has to come after every face exists, because each normal sums over the whole face list.
    for (int i = 0; i < scene.vertex_count; ++i) compute_vertex_normal(i);
}
