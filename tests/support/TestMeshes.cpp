/*
 * Builds small triangle meshes for tests as TestMesh values: positions, faces, and rings that link
 * vertices sharing a position. The grid, torus, dome and soup generators seed std::mt19937 with
 * `variant`, so the same arguments give the same mesh, and each leaves every vertex alone in its
 * own ring. ToGeometry turns a TestMesh into a Geometry, giving each ring its lowest vertex as the
 * shared one. FromGeometry reads a Geometry back, which is how SphereMesh takes the sphere's own
 * mesh. Punctured drops faces at random to open holes.
 */
#include "TestMeshes.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "scene/Sphere.h"

namespace fx::test {
namespace {

float Jitter(std::mt19937& random, float amount) {
    // A zero or negative amount returns 0 without drawing, so an unjittered mesh takes nothing
    // from the generator.
    if (amount <= 0) return 0;
    return std::uniform_real_distribution<float>(-amount, amount)(random);
}

void AloneInRings(TestMesh& mesh) {
    // Each vertex points to itself, a ring of one, so no two vertices are treated as sharing a
    // position.
    mesh.rings.resize(mesh.positions.size());
    for (std::uint32_t v = 0; v < mesh.rings.size(); ++v) mesh.rings[v] = v;
}

}  // namespace

// Builds (columns+1) x (rows+1) vertices in row order. Each cell is split into two triangles along
// its diagonal v to v+stride+1. With columns = 2, stride is 3, and the cell at v = 0 gives {0,1,4}
// and {0,4,3}.
TestMesh GridMesh(std::uint32_t columns, std::uint32_t rows, float jitter, std::uint32_t variant) {
    TestMesh mesh;
    mesh.name = "grid" + std::to_string(columns) + "x" + std::to_string(rows);
    std::mt19937 random(variant);
    for (std::uint32_t y = 0; y <= rows; ++y)
        for (std::uint32_t x = 0; x <= columns; ++x)
            mesh.positions.push_back({float(x), float(y), Jitter(random, jitter)});
    AloneInRings(mesh);
    const std::uint32_t stride = columns + 1;
    for (std::uint32_t y = 0; y < rows; ++y) {
        for (std::uint32_t x = 0; x < columns; ++x) {
            const std::uint32_t v = y * stride + x;
            mesh.faces.push_back({v, v + 1, v + stride + 1, 0});
            mesh.faces.push_back({v, v + stride + 1, v + stride, 0});
        }
    }
    return mesh;
}

TestMesh SphereMesh(std::uint32_t segments, float radius) {
    Sphere sphere;
    sphere.SetRadius(radius);
    sphere.SetSegments(segments);
    return FromGeometry(sphere.GetGeometry(), "sphere" + std::to_string(segments));
}

// Each ring of vertices lies on a circle of radius 3 + cos v. The % wrap joins the last ring and
// column back to the first, so the seams close without duplicate vertices. With across = 4, i = 0
// and j = 3 give d = 0.
TestMesh TorusMesh(std::uint32_t around, std::uint32_t across, float jitter, std::uint32_t variant) {
    TestMesh mesh;
    mesh.name = "torus" + std::to_string(around) + "x" + std::to_string(across);
    std::mt19937 random(variant);
    for (std::uint32_t i = 0; i < around; ++i) {
        const float u = 6.2831855f * float(i) / float(around);
        for (std::uint32_t j = 0; j < across; ++j) {
            const float v = 6.2831855f * float(j) / float(across);
            const float radius = 3.0f + std::cos(v);
            mesh.positions.push_back({radius * std::cos(u) + Jitter(random, jitter),
                                      radius * std::sin(u) + Jitter(random, jitter),
                                      std::sin(v) + Jitter(random, jitter)});
        }
    }
    AloneInRings(mesh);
    for (std::uint32_t i = 0; i < around; ++i) {
        for (std::uint32_t j = 0; j < across; ++j) {
            const std::uint32_t a = i * across + j;
            const std::uint32_t b = ((i + 1) % around) * across + j;
            const std::uint32_t c = ((i + 1) % around) * across + (j + 1) % across;
            const std::uint32_t d = i * across + (j + 1) % across;
            mesh.faces.push_back({a, b, c, 0});
            mesh.faces.push_back({a, c, d, 0});
        }
    }
    return mesh;
}

// Ring k sits at radius k and sags to z = -0.05 k². It is stored from index (k-1) * around, with
// the centre vertex appended after all rings. A fan of triangles joins the centre to the innermost
// ring, then pairs of triangles join each ring to the next. With around = 6 and rings = 2, the
// centre is vertex 12.
TestMesh DomeMesh(std::uint32_t around, std::uint32_t rings, float jitter, std::uint32_t variant) {
    TestMesh mesh;
    mesh.name = "dome" + std::to_string(around) + "x" + std::to_string(rings);
    std::mt19937 random(variant);
    for (std::uint32_t k = 1; k <= rings; ++k) {
        for (std::uint32_t i = 0; i < around; ++i) {
            const float angle = 6.2831855f * float(i) / float(around);
            const float radius = float(k);
            mesh.positions.push_back({radius * std::cos(angle) + Jitter(random, jitter),
                                      radius * std::sin(angle) + Jitter(random, jitter),
                                      -0.05f * radius * radius + Jitter(random, jitter)});
        }
    }
    const auto centre = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.positions.push_back({0, 0, 0});
    AloneInRings(mesh);
    for (std::uint32_t i = 0; i < around; ++i) mesh.faces.push_back({centre, i, (i + 1) % around, 0});
    for (std::uint32_t k = 0; k + 1 < rings; ++k) {
        for (std::uint32_t i = 0; i < around; ++i) {
            const std::uint32_t a = k * around + i, b = k * around + (i + 1) % around;
            mesh.faces.push_back({a, a + around, b + around, 0});
            mesh.faces.push_back({a, b + around, b, 0});
        }
    }
    return mesh;
}

// `keep` is each face's chance to stay. Vertices are untouched, so some may be left in no face.
TestMesh Punctured(TestMesh mesh, float keep, std::uint32_t variant) {
    std::mt19937 random(variant);
    std::bernoulli_distribution kept(keep);
    std::vector<Face> faces;
    for (const Face& f : mesh.faces)
        if (kept(random)) faces.push_back(f);
    mesh.faces = std::move(faces);
    mesh.name += "-punctured" + std::to_string(variant);
    return mesh;
}

// A face's three corners are drawn independently, so they may repeat a vertex. Coordinates fall on
// a 4 x 4 x 4 lattice, so faces are often degenerate.
TestMesh FaceSoup(std::uint32_t vertices, std::uint32_t faces, std::uint32_t variant) {
    TestMesh mesh;
    mesh.name = "soup" + std::to_string(variant);
    std::mt19937 random(variant);
    std::uniform_int_distribution<std::uint32_t> vertex(0, vertices - 1);
    std::uniform_int_distribution<int> coordinate(0, 3);  // small lattice: collinear faces
    for (std::uint32_t v = 0; v < vertices; ++v)
        mesh.positions.push_back({float(coordinate(random)), float(coordinate(random)), float(coordinate(random))});
    AloneInRings(mesh);
    for (std::uint32_t f = 0; f < faces; ++f)
        mesh.faces.push_back({vertex(random), vertex(random), vertex(random), 0});
    return mesh;
}

Geometry ToGeometry(const TestMesh& mesh) {
    Geometry geometry;
    geometry.SetVertexCount(static_cast<std::uint32_t>(mesh.positions.size()));
    // Each vertex joins the ring of the lowest vertex sharing its position.
    for (std::uint32_t v = 0; v < mesh.positions.size(); ++v) {
        std::uint32_t first = v;
        // The walk follows the ring until it comes back to v, so it relies on every ring closing
        // into a cycle. For a ring 2 → 5 → 9 → 2, vertex 5 gets 2.
        for (std::uint32_t w = mesh.rings[v]; w != v; w = mesh.rings[w]) first = std::min(first, w);
        geometry.SetVertexShared(v, mesh.positions[v], first);
    }
    geometry.SetFaceCount(static_cast<std::uint32_t>(mesh.faces.size()));
    for (std::uint32_t f = 0; f < mesh.faces.size(); ++f) geometry.SetFace(f, mesh.faces[f]);
    // One default material is added before the normals are computed.
    geometry.AddMaterial(Material{});
    geometry.ComputeNormals();
    return geometry;
}

TestMesh FromGeometry(const Geometry& geometry, std::string name) {
    TestMesh mesh;
    mesh.name = std::move(name);
    for (std::uint32_t v = 0; v < geometry.VertexCount(); ++v) {
        mesh.positions.push_back(*geometry.GetVertex(v));
        // Each vertex keeps the geometry's ring link, so shared positions survive a round trip
        // through ToGeometry.
        mesh.rings.push_back(geometry.RingNext(v));
    }
    for (std::uint32_t f = 0; f < geometry.FaceCount(); ++f) mesh.faces.push_back(*geometry.GetFace(f));
    return mesh;
}

}  // namespace fx::test
