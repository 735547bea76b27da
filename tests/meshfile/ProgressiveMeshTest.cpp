/*
 * Checks ProgressiveMesh, which Build fills from a geometry. CollapseStep applies the next
 * collapse record and drops two faces from the end of the face list. SplitStep undoes the most
 * recently applied record. NextSlot is the face count once every record is applied, and
 * FacesChanged is a flag that the tests clear with SetFacesChanged(false) and then read. FacesOf,
 * Key and SameFaces compare face lists by their corners and material, in order.
 */
#include "meshfile/ProgressiveMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "support/TestMeshes.h"

namespace fx::test {
namespace {

// Copies faces in index order, so comparisons also check where each face sits.
std::vector<Face> FacesOf(const GeometryInterface& g) {
    std::vector<Face> faces;
    for (std::uint32_t i = 0; i < g.FaceCount(); ++i) faces.push_back(*g.GetFace(i));
    return faces;
}

// Only the three corners and the material are compared; tuples compare in that order.
auto Key(const Face& f) { return std::make_tuple(f.a, f.b, f.c, f.material); }

bool SameFaces(const std::vector<Face>& x, const std::vector<Face>& y) {
    // The four-iterator form of std::equal returns false when the lengths differ.
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](const Face& p, const Face& q) { return Key(p) == Key(q); });
}

// Every ring entry is the vertex's own index. Each of the six edges is shared by exactly two of
// the four faces, so the surface is closed.
const TestMesh kTetrahedron{"tetrahedron",
                            {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                            {0, 1, 2, 3},
                            {{0, 1, 2, 0}, {0, 3, 1, 0}, {1, 3, 2, 0}, {2, 3, 0, 0}}};

TEST(ProgressiveMesh, SingleTriangleHasNoCollapse) {
    ProgressiveMesh mesh;
    // No side of a lone triangle has two faces, so there is nothing to collapse.
    mesh.Build(ToGeometry({"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {{0, 1, 2, 0}}}));
    EXPECT_TRUE(mesh.Records().empty());
    EXPECT_EQ(mesh.NextSlot(), 1u);
    mesh.SetFacesChanged(false);
    // With no records, both steps must leave the faces alone and must not raise the flag.
    mesh.CollapseStep();
    mesh.SplitStep();
    EXPECT_EQ(mesh.FaceCount(), 1u);
    EXPECT_FALSE(mesh.FacesChanged());
}

TEST(ProgressiveMesh, TwoTrianglesCollapseOnlyThroughTheSharedSide) {
    ProgressiveMesh mesh;
    // In a 1 by 1 grid only the diagonal has two faces, so it gives the only record.
    mesh.Build(ToGeometry(GridMesh(1, 1)));
    ASSERT_EQ(mesh.Records().size(), 1u);
    const CollapseRecord& record = mesh.Records()[0];
    // The shared side is the diagonal (0, 3); its lower end is removed.
    EXPECT_EQ(record.removed, 0u);
    EXPECT_EQ(record.kept, 3u);
    // Both faces are removed, so no remaining face needs its corner moved.
    EXPECT_TRUE(mesh.RecordFaces(record).empty());
    // 2 faces minus 2 removed by the one record leaves 0.
    EXPECT_EQ(mesh.NextSlot(), 0u);
}

TEST(ProgressiveMesh, BuildReordersFacesAndKeepsEverythingElse) {
    const Geometry source = ToGeometry(TorusMesh(12, 6, 0.1f, 4));
    ProgressiveMesh mesh;
    mesh.Build(source);
    ASSERT_EQ(mesh.VertexCount(), source.VertexCount());
    for (std::uint32_t v = 0; v < source.VertexCount(); ++v) {
        EXPECT_EQ(mesh.RingNext(v), source.RingNext(v));
        EXPECT_EQ(mesh.GetVertex(v)->x, source.GetVertex(v)->x);
        EXPECT_EQ(mesh.GetNormal(v)->z, source.GetNormal(v)->z);
    }
    EXPECT_EQ(mesh.MaterialCount(), 1u);
    // Build may only reorder faces, so both lists are sorted by Key before comparing.
    std::vector<Face> built = FacesOf(mesh), original = FacesOf(source);
    auto less = [](const Face& p, const Face& q) { return Key(p) < Key(q); };
    std::sort(built.begin(), built.end(), less);
    std::sort(original.begin(), original.end(), less);
    EXPECT_TRUE(SameFaces(built, original));
    // Each record removes two faces, so for the 1 by 1 grid this is 0 + 2 × 1 = 2.
    EXPECT_EQ(mesh.NextSlot() + 2 * mesh.Records().size(), source.FaceCount());
}

TEST(ProgressiveMesh, CollapsingToTheEndAndSplittingBackRestoresTheFaceList) {
    for (const TestMesh& source : {kTetrahedron, TorusMesh(10, 6, 0.2f, 9), FaceSoup(40, 150, 4)}) {
        SCOPED_TRACE(source.name);
        ProgressiveMesh mesh;
        mesh.Build(ToGeometry(source));
        const std::vector<Face> built = FacesOf(mesh);
        ASSERT_FALSE(mesh.Records().empty());
        std::size_t steps = 0;
        // Collapses until a step leaves the face count unchanged, which marks the end of the
        // records.
        for (std::uint32_t count = mesh.FaceCount(); ; count = mesh.FaceCount()) {
            mesh.CollapseStep();
            if (mesh.FaceCount() == count) break;
            EXPECT_EQ(mesh.FaceCount() + 2, count);
            ++steps;
        }
        EXPECT_EQ(steps, mesh.Records().size());
        EXPECT_EQ(mesh.FaceCount(), mesh.NextSlot());
        // One split per collapse must undo them all in reverse order.
        for (std::size_t i = 0; i < steps; ++i) mesh.SplitStep();
        EXPECT_TRUE(SameFaces(FacesOf(mesh), built));
        mesh.SplitStep();  // nothing left to undo
        EXPECT_TRUE(SameFaces(FacesOf(mesh), built));
    }
}

TEST(ProgressiveMesh, AppliedCollapsesMapEveryLiveCornerAlongTheirChain) {
    // While k collapses are applied, face i (i < F - 2k) is built face i with
    // every corner carried through collapses 0 .. k - 1 in order.
    ProgressiveMesh mesh;
    mesh.Build(ToGeometry(TorusMesh(14, 7, 0.15f, 2)));
    const std::vector<Face> built = FacesOf(mesh);
    // A vertex that a record keeps can be removed by a later record, so it is carried forward once
    // per matching record, in order.
    auto carry = [&](std::uint32_t v, std::size_t k) {
        for (std::size_t i = 0; i < k; ++i)
            if (v == mesh.Records()[i].removed) v = mesh.Records()[i].kept;
        return v;
    };
    for (std::size_t k = 1; k <= mesh.Records().size(); ++k) {
        mesh.CollapseStep();
        // Applied collapses remove faces only from the end, so the first F - 2k faces are still
        // the built ones.
        ASSERT_EQ(mesh.FaceCount(), built.size() - 2 * k);
        for (std::uint32_t i = 0; i < mesh.FaceCount(); ++i) {
            const Face& f = *mesh.GetFace(i);
            const Face& b = built[i];
            ASSERT_EQ(f.a, carry(b.a, k)) << "k " << k << " face " << i;
            ASSERT_EQ(f.b, carry(b.b, k)) << "k " << k << " face " << i;
            ASSERT_EQ(f.c, carry(b.c, k)) << "k " << k << " face " << i;
        }
    }
}

TEST(ProgressiveMesh, CollapseThenSplitGivesBackTheSameListAndFlagsTheChange) {
    ProgressiveMesh mesh;
    mesh.Build(ToGeometry(GridMesh(6, 6, 0.3f, 2)));
    const std::vector<Face> built = FacesOf(mesh);
    for (int i = 0; i < 3; ++i) mesh.CollapseStep();
    const std::vector<Face> before = FacesOf(mesh);
    mesh.SetFacesChanged(false);
    mesh.CollapseStep();
    EXPECT_TRUE(mesh.FacesChanged());
    mesh.SetFacesChanged(false);
    mesh.SplitStep();
    EXPECT_TRUE(mesh.FacesChanged());
    EXPECT_TRUE(SameFaces(FacesOf(mesh), before));
    for (int i = 0; i < 3; ++i) mesh.SplitStep();
    EXPECT_TRUE(SameFaces(FacesOf(mesh), built));
}

TEST(ProgressiveMesh, SeamVerticesAreNeverRemovedNorKept) {
    // A torus whose vertices 0 and 5 share one position.
    TestMesh torus = TorusMesh(10, 5, 0.1f, 6);
    // The swap exchanges the ring entries of vertices 0 and 5, and the copy gives them one
    // position.
    std::swap(torus.rings[0], torus.rings[5]);
    torus.positions[5] = torus.positions[0];
    ProgressiveMesh mesh;
    mesh.Build(ToGeometry(torus));
    ASSERT_FALSE(mesh.Records().empty());
    for (const CollapseRecord& record : mesh.Records()) {
        for (std::uint32_t seam : {0u, 5u}) {
            EXPECT_NE(record.removed, seam);
            EXPECT_NE(record.kept, seam);
        }
    }
}

}  // namespace
}  // namespace fx::test
