#include "meshfile/CollapseSequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "ReferenceCollapse.h"
#include "support/TestMeshes.h"

namespace fx::test {
namespace {

bool SameFace(const Face& x, const Face& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.material == y.material;
}

// The fast build against the plain transcription: same face order, same next
// slot, same records in the same order.
void ExpectSameAsReference(const TestMesh& mesh, std::uint32_t sequenceLimit = 0xFFFFFFFFu) {
    SCOPED_TRACE(mesh.name);
    const CollapseSequence fast = BuildCollapseSequence(mesh.positions, mesh.rings, mesh.faces, sequenceLimit);
    const ReferenceResult reference = ReferenceBuild(mesh.positions, mesh.rings, mesh.faces);

    ASSERT_EQ(fast.nextSlot, reference.nextSlot);
    ASSERT_EQ(fast.faces.size(), reference.faces.size());
    for (std::size_t i = 0; i < fast.faces.size(); ++i)
        ASSERT_TRUE(SameFace(fast.faces[i], reference.faces[i])) << "face " << i;
    ASSERT_EQ(fast.records.size(), reference.pending.size());
    // Every record removes exactly two faces.
    EXPECT_EQ(fast.nextSlot + 2 * fast.records.size(), mesh.faces.size());
    for (std::size_t i = 0; i < fast.records.size(); ++i) {
        const CollapseRecord& got = fast.records[i];
        const ReferenceRecord& want = reference.pending[reference.pending.size() - 1 - i];
        ASSERT_EQ(got.removed, want.removed) << "record " << i;
        ASSERT_EQ(got.kept, want.kept) << "record " << i;
        const std::vector<std::uint32_t> faces(fast.recordFaces.begin() + got.firstFace,
                                               fast.recordFaces.begin() + got.firstFace + got.faceCount);
        ASSERT_EQ(faces, want.faces) << "record " << i;
    }
}

TEST(CollapseSequence, MatchesReferenceOnGeneratedMeshes) {
    std::vector<TestMesh> meshes;
    for (std::uint32_t segments : {4u, 5u, 8u, 16u, 25u, 32u}) meshes.push_back(SphereMesh(segments));
    meshes.push_back(GridMesh(1, 1));
    meshes.push_back(GridMesh(12, 9));     // flat: every cost 0, ties decide
    meshes.push_back(GridMesh(20, 20, 0.3f, 7));
    meshes.push_back(TorusMesh(3, 3));
    meshes.push_back(TorusMesh(16, 8));
    meshes.push_back(TorusMesh(24, 12, 0.2f, 3));
    meshes.push_back(TorusMesh(30, 10, 0.05f, 11));
    for (std::uint32_t variant : {1u, 2u, 3u}) {
        meshes.push_back(Punctured(TorusMesh(20, 10, 0.1f, variant), 0.9f, variant));
        meshes.push_back(Punctured(GridMesh(16, 16, 0.5f, variant), 0.8f, variant));
        meshes.push_back(FaceSoup(30, 120, variant));
        meshes.push_back(FaceSoup(200, 600, variant + 10));
    }
    for (const TestMesh& mesh : meshes) ExpectSameAsReference(mesh);
}

TEST(CollapseSequence, QuantisedPositionsGiveManyEqualCostsAndStillMatch) {
    // Jitter on a coarse lattice: many edges share a cost but not all.
    TestMesh mesh = TorusMesh(18, 9, 0.4f, 5);
    for (Point3& p : mesh.positions) p = {std::round(p.x * 2) / 2, std::round(p.y * 2) / 2, std::round(p.z * 2) / 2};
    mesh.name = "torus-quantised";
    ExpectSameAsReference(mesh);
}

// Scales, moves and shakes a mesh: every coordinate becomes
// offset + scale * (coordinate + noise), noise uniform in [-noise, noise].
TestMesh Reshaped(TestMesh mesh, const char* name, float scale, Point3 offset, float noise, std::uint32_t variant) {
    std::mt19937 generator(variant);
    std::uniform_real_distribution<float> shake(-noise, noise);
    for (Point3& p : mesh.positions) {
        const float dx = noise > 0 ? shake(generator) : 0, dy = noise > 0 ? shake(generator) : 0,
                    dz = noise > 0 ? shake(generator) : 0;
        p = {offset.x + scale * (p.x + dx), offset.y + scale * (p.y + dy), offset.z + scale * (p.z + dz)};
    }
    mesh.name += std::string(" ") + name;
    return mesh;
}

TEST(CollapseSequence, NearEqualCostsStillMatch) {
    // Costs that differ only in their last bits, where rounding decides the
    // order, and vertices that gather many faces (the pole rings of spheres).
    std::vector<TestMesh> meshes;
    for (float scale : {1e-3f, 1.0f, 1e3f}) {
        meshes.push_back(Reshaped(GridMesh(22, 18, 1e-4f, 2), "jittered", scale, {0, 0, 0}, 0, 1));
        meshes.push_back(Reshaped(SphereMesh(36), "tiny noise", scale, {0, 0, 0}, 1e-5f, 2));
    }
    meshes.push_back(Reshaped(SphereMesh(40), "far from the origin", 1.0f, {2e4f, -3e4f, 1e4f}, 0, 3));
    meshes.push_back(Reshaped(GridMesh(20, 20, 0.05f, 4), "far from the origin", 1.0f, {-5e5f, 5e5f, 1e5f}, 0, 4));
    meshes.push_back(Reshaped(SphereMesh(48, 1e-4f), "tiny sphere", 1.0f, {1, 1, 1}, 0, 5));
    meshes.push_back(DomeMesh(160, 4, 1e-3f, 7));
    meshes.push_back(Reshaped(DomeMesh(120, 5, 0, 8), "far from the origin", 1.0f, {3e3f, 1e3f, -2e3f}, 1e-6f, 8));
    // Huge and tiny faces together: columns spaced geometrically from 1e-3 to 1e3.
    TestMesh spread = GridMesh(24, 12, 0.3f, 6);
    for (Point3& p : spread.positions) p.x = 1e-3f * std::pow(1.8f, p.x);
    spread.name += " huge and tiny faces";
    meshes.push_back(spread);
    for (const TestMesh& mesh : meshes) ExpectSameAsReference(mesh);
}

TEST(CollapseSequence, RenumberedQueueKeepsTheSequence) {
    // A limit just above the edges plus one collapse's renumberings makes the
    // queue number its keys afresh every few collapses; ties (the flat grid)
    // and stale entries of every age must keep their order through it.
    std::vector<TestMesh> meshes = {GridMesh(12, 9), GridMesh(20, 20, 0.3f, 7), SphereMesh(32),
                                    DomeMesh(160, 4, 1e-3f, 7), FaceSoup(200, 600, 12)};
    for (const TestMesh& mesh : meshes) {
        const auto faces = static_cast<std::uint32_t>(mesh.faces.size());
        ExpectSameAsReference(mesh, 2 * faces + 2000);
    }
}

TEST(CollapseSequence, EqualCostsTakeTheEdgeQueuedLastFirst) {
    // A flat fan of four triangles around vertex 4: the interior edges are
    // queued as (1,4), (0,4), (2,4), (3,4), all of cost 0, so (3,4) goes first.
    const std::vector<Point3> positions = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}};
    const std::vector<std::uint32_t> rings = {0, 1, 2, 3, 4};
    const std::vector<Face> faces = {{0, 1, 4, 0}, {1, 2, 4, 0}, {2, 3, 4, 0}, {3, 0, 4, 0}};
    const CollapseSequence sequence = BuildCollapseSequence(positions, rings, faces);
    ASSERT_FALSE(sequence.records.empty());
    EXPECT_EQ(sequence.records[0].removed, 3u);
    EXPECT_EQ(sequence.records[0].kept, 4u);
    // Faces 2 and 3 vanish first: face 2 (first face of the edge) stands last.
    EXPECT_TRUE(SameFace(sequence.faces[3], faces[2]));
    EXPECT_TRUE(SameFace(sequence.faces[2], faces[3]));
}

TEST(CollapseSequence, DegenerateInputStaysDefined) {
    const std::vector<std::uint32_t> rings = {0, 1, 2, 3};
    const std::vector<Face> tetrahedron = {{0, 1, 2, 0}, {0, 3, 1, 0}, {1, 3, 2, 0}, {2, 3, 0, 0}};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<Point3> positions;
    };
    const Case cases[] = {
        {"collinear corners", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
        {"one point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
        {"infinite position", {{0, 0, 0}, {inf, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"nan position", {{0, 0, 0}, {nan, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"huge positions", {{3e38f, 0, 0}, {-3e38f, 0, 0}, {0, 3e38f, 0}, {0, 0, -3e38f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameAsReference({c.name, c.positions, rings, tetrahedron});
    }
}

TEST(CollapseSequence, FacesIndexingMissingVerticesGiveNoCollapse) {
    const std::vector<Point3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<Face> faces = {{0, 1, 2, 0}, {0, 3, 1, 0}, {1, 3, 9, 0}, {2, 3, 0, 0}};
    const std::vector<std::uint32_t> rings = {0, 1, 2, 3};
    CollapseSequence sequence = BuildCollapseSequence(positions, rings, faces);
    EXPECT_TRUE(sequence.records.empty());
    EXPECT_EQ(sequence.nextSlot, 4u);
    ASSERT_EQ(sequence.faces.size(), 4u);
    EXPECT_EQ(sequence.faces[2].c, 9u);
    // Rings shorter than the positions are refused the same way.
    sequence = BuildCollapseSequence(positions, std::vector<std::uint32_t>{0, 1}, {faces.begin(), 2});
    EXPECT_TRUE(sequence.records.empty());
}

}  // namespace
}  // namespace fx::test
