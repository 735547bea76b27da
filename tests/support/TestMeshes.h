// Generated triangle meshes for the level-of-detail tests and benchmarks, as
// plain arrays: positions, position rings (next vertex sharing the position,
// itself when alone) and faces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/GeometryInterface.h"
#include "scene/Geometry.h"

namespace fx::test {

struct TestMesh {
    std::string name;
    std::vector<Point3> positions;
    std::vector<std::uint32_t> rings;
    std::vector<Face> faces;
};

// Flat (columns x rows) grid of unit quads, two triangles each, in the z = 0
// plane: every interior collapse costs 0, so ties decide the whole order.
// `jitter` > 0 moves every z by up to that much (seeded).
TestMesh GridMesh(std::uint32_t columns, std::uint32_t rows, float jitter = 0, std::uint32_t variant = 1);

// The Sphere object's geometry: 2 x segments x (segments / 2 - 1) faces; pole
// rows and the seam share positions (rings), so their edges never collapse.
TestMesh SphereMesh(std::uint32_t segments, float radius = 50);

// Closed torus of (around x across) vertices, each alone in its ring; `jitter`
// moves every coordinate by up to that much (seeded).
TestMesh TorusMesh(std::uint32_t around, std::uint32_t across, float jitter = 0, std::uint32_t variant = 1);

// A shallow dome: `rings` rings of `around` vertices around a centre vertex,
// which comes last so that it is the kept end of its spokes; collapses pile
// the faces of whole rings onto few vertices. `jitter` as for the grid.
TestMesh DomeMesh(std::uint32_t around, std::uint32_t rings, float jitter = 0, std::uint32_t variant = 1);

// Keeps each face with probability `keep` (seeded): an open mesh with holes.
TestMesh Punctured(TestMesh mesh, float keep, std::uint32_t variant);

// Random faces over `vertices` random points: edges with three or more faces,
// repeated corners and collinear faces included.
TestMesh FaceSoup(std::uint32_t vertices, std::uint32_t faces, std::uint32_t variant);

// The mesh as a Geometry with one material and computed normals; rings are
// rebuilt the way the builders make them.
Geometry ToGeometry(const TestMesh& mesh);

// The positions, rings and faces of a Geometry.
TestMesh FromGeometry(const Geometry& geometry, std::string name);

}  // namespace fx::test
