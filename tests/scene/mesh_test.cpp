/*
 * Checks the fish mesh that scene_init builds. The nose tip is vertex 0, the tail tip is vertex 1,
 * and seven rings of eight points start at vertex 2 along +z; each vertex is tied to the matrix of
 * its segment. Faces point into the scratch view-vertex array, so each face's indices are
 * recovered by pointer subtraction. The checks then require a closed, consistently wound surface,
 * normals of fixed length pointing outward, and an identical rebuild after scene_reset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "assets/light_tables.h"
#include "scene/camera.h"
#include "scene/fish.h"
#include "scene/mesh.h"
#include "scene/scene_state.h"
#include "demo_fixture.h"

namespace {

// Raw fixed-point values per unit; mesh positions are stored as doubles that are multiples of it.
constexpr double unit = 65536.0;
// 63.5 units (63.5 × 65536), the length every vertex normal must have.
constexpr double normal_length = 4161536.0;

class MeshTest : public FreshScene {
protected:
    // The base fixture is set up first and the mesh is built afterwards, so every test sees a
    // freshly initialised scene.
    void SetUp() override {
        FreshScene::SetUp();
        scene_init();
    }

    // Faces hold pointers into scene.scratch.view_vertices; subtracting the array start gives an
    // index to compare with vertex numbers.
    static int index_of(const ViewVertex* v) { return static_cast<int>(v - scene.scratch.view_vertices); }
    static const Vec3d& position(int i) { return scene.mesh_vertices[i].position; }
};

TEST_F(MeshTest, Has58VerticesAnd112Faces) {
    EXPECT_EQ(scene.vertex_count, 58);
    EXPECT_EQ(scene.face_count, 112);
}

TEST_F(MeshTest, NoseAndTailTipLieOnTheAxis) {
    EXPECT_EQ(position(0).x, 0.0);
    EXPECT_EQ(position(0).y, 0.0);
    EXPECT_EQ(position(0).z, 0.0);
    EXPECT_EQ(position(1).x, 0.0);
    EXPECT_EQ(position(1).y, 0.0);
    EXPECT_EQ(position(1).z, 208 * unit);
}

TEST_F(MeshTest, RingPointsLieOnTheirEllipses) {
    const double widths[7] = {0.65, 0.9, 1.0, 0.75, 0.2, 0.3, 0.3};
    const double heights[7] = {0.65, 0.9, 1.0, 0.75, 0.4, 0.6, 0.9};
    const double z_units[7] = {16, 48, 80, 112, 152, 176, 208};
    const double r2 = std::sqrt(0.5);
    // Point k sits at k * 45 degrees; point 0 on the -x side.
    const double cos_k[8] = {1, r2, 0, -r2, -1, -r2, 0, r2};
    const double sin_k[8] = {0, r2, 1, r2, 0, -r2, -1, -r2};
    for (int r = 0; r < 7; ++r) {
        for (int k = 0; k < 8; ++k) {
            // Ring r, point k is vertex 2 + 8r + k; for example, ring 6 occupies vertices 50 to
            // 57.
            const Vec3d& p = position(2 + 8 * r + k);
            // The 20-unit half width and 50-unit half height are scaled per ring; the minus sign
            // puts point 0 on the −x side.
            EXPECT_NEAR(p.x, -20 * unit * widths[r] * cos_k[k], 1e-6) << r << " " << k;
            EXPECT_NEAR(p.y, 50 * unit * heights[r] * sin_k[k], 1e-6) << r << " " << k;
            EXPECT_EQ(p.z, z_units[r] * unit) << r << " " << k;
        }
    }
}

TEST_F(MeshTest, VerticesReferToTheirSegmentMatrices) {
    EXPECT_EQ(scene.mesh_vertices[0].position_matrix, &scene.nose_matrix);
    EXPECT_EQ(scene.mesh_vertices[0].normal_matrix, &scene.nose_normal_matrix);
    EXPECT_EQ(scene.mesh_vertices[1].position_matrix, &scene.ring_matrices[6]);
    EXPECT_EQ(scene.mesh_vertices[1].normal_matrix, &scene.segment_normal_matrices[6]);
    for (int r = 0; r < 7; ++r) {
        for (int k = 0; k < 8; ++k) {
            // Ring vertices follow their ring matrix for position but the segment normal matrix
            // for normals; the tail tip (vertex 1) shares ring 6's pair.
            EXPECT_EQ(scene.mesh_vertices[2 + 8 * r + k].position_matrix, &scene.ring_matrices[r]);
            EXPECT_EQ(scene.mesh_vertices[2 + 8 * r + k].normal_matrix, &scene.segment_normal_matrices[r]);
        }
    }
}

TEST_F(MeshTest, FacesComeInTheBuildOrder) {
    const struct {
        int face, a, b, c;
    } cases[] = {
        {0, 0, 2, 3},     {1, 1, 51, 50},   {14, 0, 9, 2},    {15, 1, 50, 57},
        {16, 2, 11, 3},   {17, 11, 2, 10},  {31, 10, 9, 17},  {32, 10, 19, 11},
        {110, 49, 50, 42}, {111, 50, 49, 57},
    };
    for (const auto& c : cases) {
        const SceneFace& f = scene.scene_faces[c.face];
        EXPECT_EQ(index_of(f.vertex[0]), c.a) << c.face;
        EXPECT_EQ(index_of(f.vertex[1]), c.b) << c.face;
        EXPECT_EQ(index_of(f.vertex[2]), c.c) << c.face;
    }
}

TEST_F(MeshTest, FacesUseTheLightMapsAndShadeTable) {
    for (int f = 0; f < scene.face_count; ++f) {
        EXPECT_EQ(scene.scene_faces[f].light_map, assets.light_maps) << f;
        EXPECT_EQ(scene.scene_faces[f].shade, assets.shade_table) << f;
    }
}

// A closed, consistently wound surface uses every directed edge once and its
// reverse once; this also puts every vertex into some face.
TEST_F(MeshTest, SurfaceIsClosedAndConsistentlyWound) {
    std::map<std::pair<int, int>, int> edges;
    // Counts how many faces use each vertex index, sized to max_vertices because vertex_count is
    // only known at run time.
    int uses[max_vertices] = {};
    for (int f = 0; f < scene.face_count; ++f) {
        int v[3];
        for (int j = 0; j < 3; ++j) {
            v[j] = index_of(scene.scene_faces[f].vertex[j]);
            ASSERT_GE(v[j], 0);
            ASSERT_LT(v[j], scene.vertex_count);
            ++uses[v[j]];
        }
        // Records the three directed edges a→b, b→c and c→a in winding order.
        for (int j = 0; j < 3; ++j) ++edges[{v[j], v[(j + 1) % 3]}];
    }
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1) << edge.first << "->" << edge.second;
        // Every edge must appear once and its reverse once; a flipped face would produce a
        // duplicate directed edge, and a hole would leave an edge without its reverse.
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "->" << edge.second;
    }
    for (int i = 0; i < scene.vertex_count; ++i) EXPECT_GT(uses[i], 0) << i;
}

TEST_F(MeshTest, NormalsHaveLength63AndAHalfUnits) {
    for (int i = 0; i < scene.vertex_count; ++i) {
        const Vec3d& n = scene.mesh_vertices[i].normal;
        EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), normal_length, 1e-6) << i;
    }
}

TEST_F(MeshTest, NormalsPointOutOfTheBody) {
    EXPECT_NEAR(scene.mesh_vertices[0].normal.z, -normal_length, 1e-6);
    // The loop starts at vertex 2 because both tips sit on the axis, where the x·x + y·y test
    // would give zero; the nose is checked separately as pointing along −z.
    for (int i = 2; i < scene.vertex_count; ++i) {
        const Vec3d& p = position(i);
        const Vec3d& n = scene.mesh_vertices[i].normal;
        EXPECT_GT(n.x * p.x + n.y * p.y, 0.0) << i;
    }
}

TEST_F(MeshTest, TailCapIsFlat) {
    // Tip and ring 6 share one plane, so the tip's normal is the plane's normal.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(position(50 + k).z, position(1).z) << k;
    const Vec3d& n = scene.mesh_vertices[1].normal;
    EXPECT_NEAR(n.x, 0.0, 1e-6);
    EXPECT_NEAR(n.y, 0.0, 1e-6);
    EXPECT_NEAR(n.z, normal_length, 1e-6);
}

TEST_F(MeshTest, ResetEmptiesAndInitRebuildsTheSame) {
    // The normal is saved before the reset so that the rebuild can be compared bit for bit.
    const Vec3d normal_20 = scene.mesh_vertices[20].normal;
    scene_reset();
    EXPECT_EQ(scene.vertex_count, 0);
    EXPECT_EQ(scene.face_count, 0);
    // After scene_reset, the vertex and face pointers must read as null, not stale addresses.
    EXPECT_EQ(scene.mesh_vertices[20].position_matrix, nullptr);
    EXPECT_EQ(scene.scene_faces[5].vertex[0], nullptr);
    scene_init();
    EXPECT_EQ(scene.vertex_count, 58);
    EXPECT_EQ(scene.face_count, 112);
    EXPECT_EQ(scene.mesh_vertices[20].normal.x, normal_20.x);
    EXPECT_EQ(scene.mesh_vertices[20].normal.y, normal_20.y);
    EXPECT_EQ(scene.mesh_vertices[20].normal.z, normal_20.z);
}

}  // namespace
