/*
 * Exercises the geometry container a host reads in place: vertices, supplied and computed normals,
 * texture-coordinate channels, materials and faces, each in a contiguous list. SetVertexShared
 * joins vertices into rings, and ComputeNormals sums the unnormalized face normals around each
 * ring before normalizing, so larger faces weigh more. Vertex and face change flags both start
 * set; ComputeNormals and RegenerateEnvironmentUVs set the vertex flag, and setting the face flag
 * sorts faces by material once there are two or more materials. Environment channels map each
 * normal, turned by the object and camera rotations, to ((x + 1) / 2, (y + 1) / 2).
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene/Geometry.h"

namespace fx {
namespace {

// Compares component by component; a tolerance of 0 demands exact equality.
void ExpectPoint(const Point3& p, float x, float y, float z, float tolerance = 1e-6f) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

// One triangle (origin, b, c) as face 0, plus `unused` vertices at (5, 5, 5)
// that no face reaches, and `channels` texture channels.
Geometry Triangle(Point3 b, Point3 c, std::uint32_t unused = 0, std::uint32_t channels = 0) {
    Geometry g;
    g.SetVertexCount(3 + unused);
    g.SetVertex(0, 0, 0, 0);
    g.SetVertex(1, b.x, b.y, b.z);
    g.SetVertex(2, c.x, c.y, c.z);
    for (std::uint32_t i = 3; i < 3 + unused; ++i) g.SetVertex(i, 5, 5, 5);
    g.SetUVChannelCount(channels);
    g.SetFaceCount(1);
    // The fourth field is the material index. With the first corner at the origin the face normal
    // is b × c, for example (1, 0, 0) × (0, 1, 0) = (0, 0, 1).
    g.SetFace(0, {0, 1, 2, 0});
    return g;
}

Material NamedMaterial(const char* name) {
    Material m;
    m.name = name;
    return m;
}

// A new geometry has every list empty, both change flags set and the extra flag clear.
TEST(Geometry, NewGeometryIsEmptyWithBothChangeFlagsSet) {
    Geometry g;
    EXPECT_EQ(g.VertexCount(), 0u);
    EXPECT_EQ(g.SuppliedNormalCount(), 0u);
    EXPECT_EQ(g.MaterialCount(), 0u);
    EXPECT_EQ(g.UVChannelCount(), 0u);
    EXPECT_EQ(g.FaceCount(), 0u);
    EXPECT_EQ(g.NormalCount(), 0u);
    EXPECT_TRUE(g.VerticesChanged());
    EXPECT_TRUE(g.FacesChanged());
    EXPECT_FALSE(g.ExtraFlag());
}

// Consecutive entries sit next to each other, so a host may step a pointer from one vertex, UV or
// face to the next. Vertex 1 holds (1, 11, 21), and UV 2 of channel 1 holds (2 / 4, 1 - 2 / 4).
TEST(Geometry, HostReadsListsInPlaceAndContiguously) {
    Geometry g;
    g.SetVertexCount(3);
    g.SetUVChannelCount(2);
    for (std::uint32_t i = 0; i < 3; ++i) {
        g.SetVertex(i, float(i), float(i) + 10, float(i) + 20);
        g.SetUV(1, i, float(i) / 4, 1 - float(i) / 4);
    }
    g.SetFaceCount(2);
    g.SetFace(0, {0, 1, 2, 0});
    g.SetFace(1, {2, 1, 0, 0});
    EXPECT_EQ(g.GetVertex(0) + 2, g.GetVertex(2));
    ExpectPoint(*(g.GetVertex(0) + 1), 1, 11, 21);
    EXPECT_EQ(g.GetUV(1, 0) + 2, g.GetUV(1, 2));
    EXPECT_FLOAT_EQ(g.GetUV(1, 2)->u, 0.5f);
    EXPECT_FLOAT_EQ(g.GetUV(1, 2)->v, 0.5f);
    EXPECT_EQ(g.GetFace(0) + 1, g.GetFace(1));
    EXPECT_EQ(g.GetFace(1)->a, 2u);
}

// SetVertexShared links the new vertex directly after the named one, so adding 2 after 0 in the
// ring 0 -> 1 -> 0 gives 0 -> 2 -> 1 -> 0. Naming the vertex itself starts a ring of one. Both the
// Point3 and the three-float forms are used.
TEST(Geometry, SetVertexSharedLinksRingsAfterTheNamedVertex) {
    Geometry g;
    g.SetVertexCount(4);
    g.SetVertex(0, 0, 0, 0);
    g.SetVertexShared(1, Point3{0, 0, 0}, 0);  // 0 -> 1 -> 0
    g.SetVertexShared(2, 0, 0, 0, 0);          // 0 -> 2 -> 1 -> 0
    g.SetVertexShared(3, 1, 1, 1, 3);          // a ring of its own
    EXPECT_EQ(g.RingNext(0), 2u);
    EXPECT_EQ(g.RingNext(2), 1u);
    EXPECT_EQ(g.RingNext(1), 0u);
    EXPECT_EQ(g.RingNext(3), 3u);
}

// Growing keeps positions, rings, UVs and computed normals, and the new computed normals are zero.
// Supplied normals stay at 0 while none exist; once present they grow with the vertex count, 5 to
// 6 here.
TEST(Geometry, GrowingKeepsEntriesAndGrowsSuppliedNormalsOnlyWhenPresent) {
    Geometry g;
    g.SetUVChannelCount(1);
    g.SetVertexCount(3);
    g.SetVertex(0, 1, 0, 0);
    g.SetVertexShared(1, 0, 1, 0, 0);
    g.SetVertex(2, 0, 0, 1);
    g.SetUV(0, 1, 0.25f, 0.75f);
    g.SetFaceCount(1);
    g.SetFace(0, {0, 1, 2, 0});
    g.ComputeNormals();
    const Point3 normal = *g.GetNormal(1);

    g.SetVerticesChanged(false);
    g.SetVertexCount(5);
    EXPECT_TRUE(g.VerticesChanged());
    EXPECT_EQ(g.NormalCount(), 5u);
    EXPECT_EQ(g.SuppliedNormalCount(), 0u);
    ExpectPoint(*g.GetVertex(1), 0, 1, 0);
    EXPECT_EQ(g.RingNext(0), 1u);
    EXPECT_EQ(g.RingNext(1), 0u);
    EXPECT_FLOAT_EQ(g.GetUV(0, 1)->v, 0.75f);
    // Tolerance 0: the kept normal must be bit-identical to the one computed before growing.
    ExpectPoint(*g.GetNormal(1), normal.x, normal.y, normal.z, 0);
    ExpectPoint(*g.GetNormal(4), 0, 0, 0, 0);

    g.SetSuppliedNormalCount(5);
    g.SetSuppliedNormal(4, 0, 0, 1);
    g.SetVertexCount(6);
    EXPECT_EQ(g.SuppliedNormalCount(), 6u);
    ExpectPoint(*g.GetSuppliedNormal(4), 0, 0, 1, 0);
    EXPECT_EQ(g.UVChannelCount(), 1u);
    EXPECT_EQ(g.GetUV(0, 0) + 5, g.GetUV(0, 5));
}

TEST(Geometry, ComputeNormalsSmoothsAcrossARing) {
    // Three triangles, each with its own corner at the origin; the three origin
    // corners form one ring, so all three get the sum of the three face normals.
    Geometry g;
    g.SetVertexCount(9);
    const Point3 origin{0, 0, 0};
    g.SetVertexShared(0, origin, 0);
    g.SetVertexShared(3, origin, 0);
    // Vertex 6 joins through vertex 3, which is already in vertex 0's ring, so all three origin
    // corners share one ring.
    g.SetVertexShared(6, origin, 3);
    g.SetVertex(1, 1, 0, 0);
    g.SetVertex(2, 0, 1, 0);  // face normal (0, 0, 1)
    g.SetVertex(4, 0, 2, 0);
    g.SetVertex(5, 0, 0, 2);  // face normal (4, 0, 0): larger faces weigh more
    g.SetVertex(7, 0, 0, 1);
    g.SetVertex(8, 1, 0, 0);  // face normal (0, 1, 0)
    g.SetFaceCount(3);
    g.SetFace(0, {0, 1, 2, 0});
    g.SetFace(1, {3, 4, 5, 0});
    g.SetFace(2, {6, 7, 8, 0});
    // Clearing the flag first shows that ComputeNormals sets it itself.
    g.SetVerticesChanged(false);
    g.ComputeNormals();

    EXPECT_TRUE(g.VerticesChanged());
    const float length = std::sqrt(18.0f);
    // The ring sum is (0, 0, 1) + (4, 0, 0) + (0, 1, 0) = (4, 1, 1), with length sqrt(18), so
    // every origin corner gets (4, 1, 1) / sqrt(18).
    for (std::uint32_t v : {0u, 3u, 6u}) ExpectPoint(*g.GetNormal(v), 4 / length, 1 / length, 1 / length);
    // Corners outside the ring keep their own face's normal once normalized: (4, 0, 0) becomes (1,
    // 0, 0).
    ExpectPoint(*g.GetNormal(1), 0, 0, 1);
    ExpectPoint(*g.GetNormal(4), 1, 0, 0);
}

// Vertex 3 is reached by no face, and face 1 repeats a corner, so its cross product is zero.
// Vertex 3's normal must come out exactly zero.
TEST(Geometry, NormalOfAnUnusedVertexIsZeroNotNaN) {
    Geometry g = Triangle({1, 0, 0}, {0, 1, 0}, 1);
    g.SetFaceCount(2);
    g.SetFace(1, {0, 1, 1, 0});  // degenerate: adds nothing
    g.ComputeNormals();
    ExpectPoint(*g.GetNormal(3), 0, 0, 0, 0);
    ExpectPoint(*g.GetNormal(0), 0, 0, 1);
}

TEST(Geometry, ComputeNormalsStopsOnAnOpenRing) {
    // New ring entries are 0: vertices never set form an open chain into 0.
    Geometry g;
    g.SetVertexCount(3);
    // Three vertices are never set. The test requires only that the call returns with three
    // normals.
    g.ComputeNormals();
    EXPECT_EQ(g.NormalCount(), 3u);
}

// Faces carry materials 2, 0 and 1, with corner indices equal to their face index, so after
// sorting, face 0 is the old face 1 and its a is 1.
TEST(Geometry, SetFacesChangedSortsByMaterialOnlyWithTwoOrMoreMaterials) {
    auto build = [](int materials) {
        Geometry g;
        for (int m = 0; m < materials; ++m) g.AddMaterial(NamedMaterial("m"));
        g.SetFaceCount(3);
        g.SetFace(0, {0, 0, 0, 2});
        g.SetFace(1, {1, 1, 1, 0});
        g.SetFace(2, {2, 2, 2, 1});
        return g;
    };
    auto materials = [](const Geometry& g) {
        std::vector<std::uint32_t> order;
        for (std::uint32_t i = 0; i < g.FaceCount(); ++i) order.push_back(g.GetFace(i)->material);
        return order;
    };
    const std::vector<std::uint32_t> unsorted{2, 0, 1};

    Geometry three = build(3);
    // Clearing the flag reorders nothing.
    three.SetFacesChanged(false);
    EXPECT_FALSE(three.FacesChanged());
    EXPECT_EQ(materials(three), unsorted);
    three.SetFacesChanged(true);
    EXPECT_TRUE(three.FacesChanged());
    EXPECT_EQ(materials(three), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(three.GetFace(0)->a, 1u);

    // With a single material, setting the flag leaves the face order as built.
    Geometry one = build(1);
    one.SetFacesChanged(true);
    EXPECT_EQ(materials(one), unsorted);
}

// Copy assignment carries every count, the material and the cleared vertex flag, while the face
// flag stays set from construction. The copy holds its own vertex storage, so the two vertex
// pointers differ.
TEST(Geometry, CopyTakesEveryListAndFlag) {
    Geometry g;
    g.SetVertexCount(1);
    g.SetVertex(0, 1, 2, 3);
    g.SetSuppliedNormalCount(1);
    g.SetUVChannelCount(2);
    g.AddMaterial(NamedMaterial("copied"));
    g.SetFaceCount(1);
    g.SetFace(0, {0, 0, 0, 0});
    g.ComputeNormals();
    g.SetVerticesChanged(false);

    Geometry copy;
    copy = g;
    EXPECT_EQ(copy.VertexCount(), 1u);
    EXPECT_EQ(copy.SuppliedNormalCount(), 1u);
    EXPECT_EQ(copy.NormalCount(), 1u);
    EXPECT_EQ(copy.UVChannelCount(), 2u);
    EXPECT_EQ(copy.FaceCount(), 1u);
    EXPECT_EQ(copy.GetMaterial(0)->name, "copied");
    EXPECT_FALSE(copy.VerticesChanged());
    EXPECT_TRUE(copy.FacesChanged());
    EXPECT_NE(copy.GetVertex(0), g.GetVertex(0));
}

TEST(Geometry, EnvironmentUVsFollowTheTurnedNormals) {
    // Two channels are built, so channel 1 can be regenerated.
    Geometry g = Triangle({1, 0, 0}, {0, 1, 0}, 0, 2);
    g.ComputeNormals();  // every normal (0, 0, 1)

    CameraRecord camera{};
    camera.matrix = kIdentityMatrix;
    g.SetVerticesChanged(false);
    // Identity object and camera leave the normal (0, 0, 1) as it is, giving (0.5, 0.5), and the
    // call returns true.
    EXPECT_TRUE(g.RegenerateEnvironmentUVs(1, &kIdentityMatrix, &camera));
    EXPECT_TRUE(g.VerticesChanged());
    EXPECT_FLOAT_EQ(g.GetUV(1, 2)->u, 0.5f);
    EXPECT_FLOAT_EQ(g.GetUV(1, 2)->v, 0.5f);

    // The object turns z onto x (rows are the images of the axes); the view then
    // turns x onto y: the normal (0, 0, 1) ends as (0, 1, 0), and translations
    // play no part.
    Matrix object{{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {7, 8, 9}}};
    // Camera row 0 is (0, 1, 0), so x goes to y. The turned normal (0, 1, 0) gives u 0.5 and v 1.
    camera.matrix = Matrix{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {3, 4, 5}}};
    g.RegenerateEnvironmentUVs(1, &object, &camera);
    EXPECT_NEAR(g.GetUV(1, 0)->u, 0.5f, 1e-6f);
    EXPECT_NEAR(g.GetUV(1, 0)->v, 1.0f, 1e-6f);
    EXPECT_EQ(g.UVChannelCount(), 2u);
}

// Normal (1, 0, 0) gives u 1 and v 0.5 in channel 0. The unused vertex 3 has a zero normal, so its
// u is 0.5.
TEST(Geometry, EnvironmentUVOfANormalAlongX) {
    Geometry g = Triangle({0, 1, 0}, {0, 0, 1}, 1, 1);  // face normal (1, 0, 0)
    g.ComputeNormals();
    CameraRecord camera{};
    camera.matrix = kIdentityMatrix;
    g.RegenerateEnvironmentUVs(0, &kIdentityMatrix, &camera);
    EXPECT_FLOAT_EQ(g.GetUV(0, 0)->u, 1.0f);
    EXPECT_FLOAT_EQ(g.GetUV(0, 0)->v, 0.5f);
    // The unused vertex keeps a defined coordinate: its normal is zero.
    EXPECT_FLOAT_EQ(g.GetUV(0, 3)->u, 0.5f);
}

}  // namespace
}  // namespace fx
