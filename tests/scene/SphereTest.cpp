/*
 * Checks the Sphere's generated Geometry against its segment count: the pole rows and seam column,
 * that normals are unit length and point outward, that it rebuilds only on a real change, and how
 * it registers, draws and releases through a RecordingHost. RingSize follows the RingNext links
 * that tie together vertices sharing a position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "scene/Sphere.h"
#include "support/RecordingHost.h"

namespace fx {
namespace {

using Calls = std::vector<std::string>;

// Follows RingNext from start until it comes back, so a vertex linked to itself gives 1. Stopping
// once size passes VertexCount makes a ring that never closes return VertexCount + 1 instead of
// looping forever.
std::uint32_t RingSize(const Geometry& g, std::uint32_t start) {
    std::uint32_t size = 1;
    for (std::uint32_t v = g.RingNext(start); v != start && size <= g.VertexCount(); v = g.RingNext(v))
        ++size;
    return size;
}

TEST(Sphere, CountsFollowTheSegments) {
    struct Case {
        std::uint32_t asked, stored, vertices, faces;
    };
    // Vertices are (N + 1) × (N / 2 + 1) and faces are 2 × N × (N / 2 − 1). For 16 that is 17 × 9
    // = 153 and 2 × 16 × 7 = 224. An ask of 2 is stored as 4, and an odd 5 rounds its rows down to
    // 3.
    const Case cases[] = {{16, 16, 17 * 9, 2 * 16 * 7},
                          {25, 25, 26 * 13, 2 * 25 * 11},
                          {2, 4, 15, 8},
                          {5, 5, 6 * 3, 2 * 5 * 1}};
    for (const Case& c : cases) {
        Sphere sphere;
        sphere.SetSegments(c.asked);
        const Geometry& g = sphere.GetGeometry();
        EXPECT_EQ(sphere.Segments(), c.stored);
        EXPECT_EQ(g.VertexCount(), c.vertices) << c.asked;
        EXPECT_EQ(g.FaceCount(), c.faces) << c.asked;
        EXPECT_EQ(g.NormalCount(), c.vertices);
        EXPECT_EQ(g.UVChannelCount(), 1u);
        for (std::uint32_t f = 0; f < g.FaceCount(); ++f) {
            const Face& face = *g.GetFace(f);
            EXPECT_LT(std::max({face.a, face.b, face.c}), c.vertices);
            EXPECT_EQ(face.material, 0u);
        }
    }
}

TEST(Sphere, PolesSeamAndTextureCoordinates) {
    Sphere sphere;  // radius 100, 16 segments
    const Geometry& g = sphere.GetGeometry();
    // row is one latitude row of N + 1 vertices, and last is the final vertex, in the south pole
    // row.
    const std::uint32_t n = 16, row = n + 1, last = g.VertexCount() - 1;
    EXPECT_EQ(g.GetVertex(0)->z, 100.0f);
    EXPECT_EQ(g.GetVertex(last)->z, -100.0f);
    EXPECT_EQ(g.GetVertex(last)->x, 0.0f);

    // Each pole row is one ring of N + 1 vertices; each ring's two ends share one.
    EXPECT_EQ(RingSize(g, 0), row);
    EXPECT_EQ(RingSize(g, 8 * row), row);
    // Between the poles only the seam pair first and first + N share a ring. They have equal z and
    // normal, and x and y equal within rounding. u runs from 0 to 1 across the pair, and v falls
    // by 1/8 per row.
    for (std::uint32_t r = 1; r < 8; ++r) {
        const std::uint32_t first = r * row, end = first + n;
        EXPECT_EQ(RingSize(g, first), 2u);
        EXPECT_EQ(g.RingNext(first), end);
        EXPECT_EQ(RingSize(g, first + 1), 1u);
        EXPECT_EQ(g.GetVertex(first)->z, g.GetVertex(end)->z);
        EXPECT_NEAR(g.GetVertex(first)->x, g.GetVertex(end)->x, 1e-4f);
        EXPECT_NEAR(g.GetVertex(first)->y, g.GetVertex(end)->y, 1e-4f);
        EXPECT_EQ(g.GetNormal(first)->x, g.GetNormal(end)->x);
        EXPECT_EQ(g.GetNormal(first)->z, g.GetNormal(end)->z);
        EXPECT_EQ(g.GetUV(0, first)->u, 0.0f);
        EXPECT_NEAR(g.GetUV(0, end)->u, 1.0f, 1e-5f);
        EXPECT_NEAR(g.GetUV(0, first)->v, 1.0f - float(r) / 8, 1e-5f);
    }
    for (std::uint32_t j = 0; j <= n; ++j) {
        EXPECT_EQ(g.GetUV(0, j)->v, 1.0f);
        EXPECT_EQ(g.GetUV(0, 8 * row + j)->v, 0.0f);
    }
}

TEST(Sphere, NormalsPointOutwards) {
    for (std::uint32_t segments : {4u, 7u, 16u, 25u}) {
        Sphere sphere;
        sphere.SetSegments(segments);
        const Geometry& g = sphere.GetGeometry();
        for (std::uint32_t v = 0; v < g.VertexCount(); ++v) {
            const Point3 p = *g.GetVertex(v), n = *g.GetNormal(v);
            // A positive dot product with the position means the normal points away from the
            // centre.
            EXPECT_GT(p.x * n.x + p.y * n.y + p.z * n.z, 0.0f) << segments << " " << v;
            EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
        }
    }
}

TEST(Sphere, RebuildsOnlyOnAChangeAndKeepsMaterials) {
    Sphere sphere;
    Material white;
    white.name = "white";
    sphere.GetGeometry().AddMaterial(white);
    // With both flags cleared, setting the default 16 segments and radius 100 again must leave
    // them clear, which shows no rebuild happened.
    sphere.GetGeometry().SetVerticesChanged(false);
    sphere.GetGeometry().SetFacesChanged(false);
    sphere.SetSegments(16);
    sphere.SetRadius(100.0f);
    EXPECT_FALSE(sphere.GetGeometry().VerticesChanged());
    EXPECT_FALSE(sphere.GetGeometry().FacesChanged());

    sphere.SetRadius(50.0f);
    EXPECT_TRUE(sphere.GetGeometry().VerticesChanged());
    EXPECT_TRUE(sphere.GetGeometry().FacesChanged());
    EXPECT_EQ(sphere.GetGeometry().GetVertex(0)->z, 50.0f);
    sphere.SetSegments(25);
    // 338 is 26 × 13 for 25 segments, and the material added earlier survives both rebuilds.
    EXPECT_EQ(sphere.GetGeometry().VertexCount(), 338u);
    EXPECT_EQ(sphere.GetGeometry().MaterialCount(), 1u);
    // Growing and shrinking keeps every ring closed.
    sphere.SetSegments(6);
    const Geometry& g = sphere.GetGeometry();
    // After shrinking to 6 segments, rows of 7 bound every ring. A ring left unclosed would count
    // VertexCount + 1 and fail.
    for (std::uint32_t v = 0; v < g.VertexCount(); ++v) EXPECT_LE(RingSize(g, v), 7u);
}

TEST(Sphere, DrawsWithoutRenderStatesAndReleasesOnDestruction) {
    test::RecordingHost host;
    host.drawGeometryResult = 3;
    auto sphere = std::make_unique<Sphere>();
    ASSERT_EQ(sphere->Register(&host), 1u);
    EXPECT_EQ(sphere->Draw(nullptr), 3);
    sphere.reset();
    // Draw sets no render states, passes the null camera through and returns the host's 3, and
    // destruction releases handle 1.
    EXPECT_EQ(host.calls, (Calls{"RegisterGeometry -> 1", "SetWorldTransform", "SetCamera(null)",
                                 "DrawGeometry(1)", "ReleaseGeometry(1)"}));
}

}  // namespace
}  // namespace fx
