/*
 * Holds and edits one shape for the host. The host-read getters return pointers straight into the
 * vectors without index checks, and the builder operations resize and fill those vectors.
 * SetVertex and SetVertexShared keep position rings as circular lists, and ComputeNormals walks
 * them to give each ring one unit normal. RegenerateEnvironmentUVs turns those computed normals
 * into texture coordinates, so it writes nothing until ComputeNormals has run.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>

namespace fx {
namespace {

Point3 Subtract(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Point3 Cross(Point3 a, Point3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void Accumulate(Point3& sum, Point3 n) {
    sum.x += n.x;
    sum.y += n.y;
    sum.z += n.z;
}

// Affine product object x view: first the object's map, then the view's.
Matrix Combine(const Matrix& object, const Matrix& view) {
    // Rows 0 to 2, the linear part, pass through the view's 3x3 part; row 3, the translation, also
    // adds the view's translation. Example: object translation (1, 0, 0) under a view with
    // identity linear part and translation (0, 2, 0) gives row 3 = (1, 2, 0).
    Matrix k{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            k.m[r][c] = object.m[r][0] * view.m[0][c] + object.m[r][1] * view.m[1][c] +
                        object.m[r][2] * view.m[2][c] + (r == 3 ? view.m[3][c] : 0.0f);
    return k;
}

}  // namespace

Geometry::~Geometry() = default;

std::uint32_t Geometry::VertexCount() const { return static_cast<std::uint32_t>(positions_.size()); }
// No bounds check here or in the other getters: i must stay below the matching count.
const Point3* Geometry::GetVertex(std::uint32_t i) const { return positions_.data() + i; }
std::uint32_t Geometry::SuppliedNormalCount() const {
    return static_cast<std::uint32_t>(suppliedNormals_.size());
}
const Point3* Geometry::GetSuppliedNormal(std::uint32_t i) const {
    return suppliedNormals_.data() + i;
}
std::uint32_t Geometry::MaterialCount() const { return static_cast<std::uint32_t>(materials_.size()); }
const Material* Geometry::GetMaterial(std::uint32_t i) const { return materials_.data() + i; }
std::uint32_t Geometry::UVChannelCount() const {
    return static_cast<std::uint32_t>(uvChannels_.size());
}
const TexCoord* Geometry::GetUV(std::uint32_t channel, std::uint32_t vertex) const {
    return uvChannels_[channel].data() + vertex;
}
std::uint32_t Geometry::FaceCount() const { return static_cast<std::uint32_t>(faces_.size()); }
const Face* Geometry::GetFace(std::uint32_t i) const { return faces_.data() + i; }
std::uint32_t Geometry::NormalCount() const { return static_cast<std::uint32_t>(normals_.size()); }
const Point3* Geometry::GetNormal(std::uint32_t i) const { return normals_.data() + i; }

// Returns the stored value, which RegenerateEnvironmentUVs passes back as its own result.
bool Geometry::SetVerticesChanged(bool changed) {
    verticesChanged_ = changed;
    return verticesChanged_;
}

bool Geometry::VerticesChanged() const { return verticesChanged_; }

void Geometry::SetFacesChanged(bool changed) {
    facesChanged_ = changed;
    // Sorting puts each material's faces in one consecutive run; with fewer than two materials the
    // builder's order stays.
    if (changed && materials_.size() >= 2)
        std::sort(faces_.begin(), faces_.end(),
                  [](const Face& x, const Face& y) { return x.material < y.material; });
}

bool Geometry::FacesChanged() const { return facesChanged_; }
bool Geometry::ExtraFlag() const { return extraFlag_; }

void Geometry::SetVertexCount(std::uint32_t n) {
    positions_.resize(n, Point3{0, 0, 0});
    // New ring entries are 0, which points into vertex 0's ring until SetVertex or SetVertexShared
    // replaces them.
    rings_.resize(n, 0);
    for (auto& channel : uvChannels_) channel.resize(n, TexCoord{0, 0});
    verticesChanged_ = true;
    // Empty normal lists stay empty, so NormalCount stays 0 until ComputeNormals fills the
    // computed list.
    if (!normals_.empty()) normals_.resize(n, Point3{0, 0, 0});
    if (!suppliedNormals_.empty()) suppliedNormals_.resize(n, Point3{0, 0, 0});
}

void Geometry::SetSuppliedNormalCount(std::uint32_t n) { suppliedNormals_.resize(n, Point3{0, 0, 0}); }

void Geometry::SetFaceCount(std::uint32_t n) {
    faces_.resize(n, Face{0, 0, 0, 0});
    facesChanged_ = true;
}

void Geometry::SetUVChannelCount(std::uint32_t n) {
    uvChannels_.resize(n);
    for (auto& channel : uvChannels_) channel.resize(positions_.size(), TexCoord{0, 0});
}

void Geometry::SetVertex(std::uint32_t i, float x, float y, float z) {
    positions_[i] = {x, y, z};
    rings_[i] = i;
}

void Geometry::SetVertexShared(std::uint32_t i, Point3 p, std::uint32_t j) {
    // Splices i into j's circular list right after j. Example: from 0 -> 0, SetVertexShared(1, p,
    // 0) gives 0 -> 1 -> 0, then SetVertexShared(2, p, 0) gives 0 -> 2 -> 1 -> 0. With i == j both
    // lines leave rings_[i] = i.
    positions_[i] = p;
    rings_[i] = rings_[j];
    rings_[j] = i;
}

void Geometry::SetVertexShared(std::uint32_t i, float x, float y, float z, std::uint32_t j) {
    SetVertexShared(i, Point3{x, y, z}, j);
}

void Geometry::SetSuppliedNormal(std::uint32_t i, float x, float y, float z) {
    suppliedNormals_[i] = {x, y, z};
}

void Geometry::SetUV(std::uint32_t channel, std::uint32_t vertex, float u, float v) {
    uvChannels_[channel][vertex] = {u, v};
}

void Geometry::SetFace(std::uint32_t i, Face f) { faces_[i] = f; }

void Geometry::AddMaterial(const Material& material) { materials_.push_back(material); }

void Geometry::ComputeNormals() {
    verticesChanged_ = true;
    const std::size_t count = positions_.size();
    normals_.assign(count, Point3{0, 0, 0});

    // Each corner's face normal goes to its own vertex first; a ring then shares
    // the sum of its members. That equals adding every face normal along the
    // whole ring of each corner, in time linear in the ring sizes.
    const std::uint32_t faceCount = FaceCount();
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        const Face& face = *GetFace(f);
        // Edge cross product from corner a: its length is twice the triangle's area, so larger
        // faces weigh more in the sums, and its direction follows the winding a, b, c.
        const Point3 n = Cross(Subtract(positions_[face.b], positions_[face.a]),
                               Subtract(positions_[face.c], positions_[face.a]));
        Accumulate(normals_[face.a], n);
        Accumulate(normals_[face.b], n);
        Accumulate(normals_[face.c], n);
    }

    // A ring walk stops at a vertex already visited or out of range as well, so a
    // builder's open ring cannot make it run forever.
    std::vector<bool> visited(count, false);
    std::vector<std::uint32_t> members;
    for (std::size_t start = 0; start < count; ++start) {
        if (visited[start]) continue;
        members.clear();
        Point3 sum{0, 0, 0};
        // A closed ring brings the walk back to its visited start, so the outer loop skips the
        // other members later and each vertex is summed once.
        for (std::size_t v = start; v < count && !visited[v]; v = rings_[v]) {
            visited[v] = true;
            members.push_back(static_cast<std::uint32_t>(v));
            Accumulate(sum, normals_[v]);
        }
        const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
        // A zero sum (no face, or normals that cancel) or an infinite one gives (0, 0, 0) rather
        // than dividing by zero. Example: sum (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
        const Point3 unit = length > 0 && std::isfinite(length)
                                ? Point3{sum.x / length, sum.y / length, sum.z / length}
                                : Point3{0, 0, 0};
        for (std::uint32_t v : members) normals_[v] = unit;
    }
}

bool Geometry::RegenerateEnvironmentUVs(std::uint32_t channel, const Matrix* object,
                                        const CameraRecord* camera) {
    // `object` must not be null; a null camera leaves k as the object map alone.
    const Matrix k = Combine(*object, camera != nullptr ? camera->matrix : kIdentityMatrix);
    auto& uvs = uvChannels_[channel];
    // Only indices present in both the computed normals and the channel are written.
    const std::uint32_t count = std::min(NormalCount(), static_cast<std::uint32_t>(uvs.size()));
    for (std::uint32_t i = 0; i < count; ++i) {
        const Point3 r = VorlamMatrixRotatePoint(&k, *GetNormal(i));
        // x and y go from [-1, 1] to [0, 1]: r.x = -1 gives u = 0, 0 gives 0.5, and 1 gives 1; z
        // is unused.
        uvs[i] = {(r.x + 1.0f) * 0.5f, (r.y + 1.0f) * 0.5f};
    }
    return SetVerticesChanged(true);
}

}  // namespace fx
