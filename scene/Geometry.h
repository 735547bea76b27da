// The store of one drawable shape: triangles, positions, position rings, normals,
// texture-coordinate channels and materials. The host reads it in place through
// the seventeen operations of GeometryInterface once it is registered (slot 25);
// builders fill it through the non-virtual operations below.
//
// Position rings: rings_[i] is the next vertex in the circular list of vertices
// that share vertex i's position (texture seams, poles); a vertex alone points
// to itself. Builders keep every ring closed. ComputeNormals smooths across a
// ring, so vertices split at a seam share one normal.
//
// Invariants the builders keep (nothing here checks an index): face corners
// below the vertex count and face materials below the material count; every
// channel, the positions, the rings and (when not empty) both normal lists hold
// one entry per vertex.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/CameraRecord.h"
#include "plugin/Engine.h"
#include "plugin/GeometryInterface.h"

namespace fx {

class Geometry : public GeometryInterface {
public:
    // Empty, with VerticesChanged and FacesChanged true and ExtraFlag false.
    Geometry() = default;
    // Copies all seven lists and the three flags.
    Geometry(const Geometry&) = default;
    Geometry& operator=(const Geometry&) = default;
    Geometry(Geometry&&) = default;
    Geometry& operator=(Geometry&&) = default;

    // Host-read operations, slots 0 to 16 (see GeometryInterface).
    std::uint32_t VertexCount() const override;
    const Point3* GetVertex(std::uint32_t i) const override;
    std::uint32_t SuppliedNormalCount() const override;
    const Point3* GetSuppliedNormal(std::uint32_t i) const override;
    std::uint32_t MaterialCount() const override;
    const Material* GetMaterial(std::uint32_t i) const override;
    std::uint32_t UVChannelCount() const override;
    const TexCoord* GetUV(std::uint32_t channel, std::uint32_t vertex) const override;
    std::uint32_t FaceCount() const override;
    const Face* GetFace(std::uint32_t i) const override;
    std::uint32_t NormalCount() const override;
    const Point3* GetNormal(std::uint32_t i) const override;
    bool SetVerticesChanged(bool changed) override;
    bool VerticesChanged() const override;
    // Stores the flag; with true and two or more materials, sorts the faces by
    // ascending material (unstable: equal materials may change order).
    void SetFacesChanged(bool changed) override;
    bool FacesChanged() const override;
    bool ExtraFlag() const override;

    // After the host-read slots, so those keep their numbers. The owner destroys
    // a shape, possibly through this base.
    virtual ~Geometry();

    // Resizes positions and rings (new entries (0, 0, 0) and 0), every channel,
    // and each normal list that is not empty; existing entries keep their values.
    // Sets VerticesChanged. New vertices must be set before anything reads them.
    void SetVertexCount(std::uint32_t n);
    // Resizes the supplied normals to n; new entries (0, 0, 0).
    void SetSuppliedNormalCount(std::uint32_t n);
    // Resizes the faces to n and sets FacesChanged; new faces must be set before
    // anything reads them.
    void SetFaceCount(std::uint32_t n);
    // Resizes the channel list to n and every channel to the vertex count. New
    // pairs must be set before anything reads them.
    void SetUVChannelCount(std::uint32_t n);

    // Sets position i; vertex i becomes a ring of its own.
    void SetVertex(std::uint32_t i, float x, float y, float z);
    // Sets position i and inserts vertex i into the ring of vertex j, directly
    // after j. j == i makes a ring of its own. Vertex j must already be set, so
    // that its ring is closed.
    void SetVertexShared(std::uint32_t i, Point3 p, std::uint32_t j);
    void SetVertexShared(std::uint32_t i, float x, float y, float z, std::uint32_t j);
    void SetSuppliedNormal(std::uint32_t i, float x, float y, float z);
    void SetUV(std::uint32_t channel, std::uint32_t vertex, float u, float v);
    // Copies the four fields into face i.
    void SetFace(std::uint32_t i, Face f);
    // Appends a copy of `material`; the caller keeps its own.
    void AddMaterial(const Material& material);

    // The next vertex in vertex i's position ring.
    std::uint32_t RingNext(std::uint32_t i) const { return rings_[i]; }

    // Recomputes the unit vertex normals: each face's unnormalised normal
    // (P[b] - P[a]) x (P[c] - P[a]) is added to its three corners and to every
    // vertex in their rings, then every sum is normalised. Sets VerticesChanged.
    // A vertex that no face reaches gets (0, 0, 0). Linear in vertices + faces.
    void ComputeNormals();

    // Sphere-style environment mapping into `channel`: every computed normal n is
    // turned by the linear part of object x view (camera->matrix) and its x and y
    // become ((x + 1) / 2, (y + 1) / 2). Writes the existing channel without
    // resizing it. A null camera counts as the identity view. Returns the result
    // of SetVerticesChanged(true).
    bool RegenerateEnvironmentUVs(std::uint32_t channel, const Matrix* object,
                                  const CameraRecord* camera);

protected:
    // Fields in the order the host-facing layout documents; subclasses (the
    // progressive mesh) edit the face list and the flags directly.
    std::vector<Face> faces_;
    std::vector<Point3> positions_;
    std::vector<std::uint32_t> rings_;
    std::vector<Point3> suppliedNormals_;
    std::vector<Point3> normals_;
    std::vector<std::vector<TexCoord>> uvChannels_;
    std::vector<Material> materials_;
    bool verticesChanged_ = true;
    bool facesChanged_ = true;
    bool extraFlag_ = false;
};

}  // namespace fx
