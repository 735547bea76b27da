/*
 * Turns a MeshFile into a Mesh. LoadFromFile reads the file and hands it to BuildFrom. BuildFrom
 * fills a local Geometry with one material whose layers come from the file's materials, then the
 * vertices with their rings and supplied normals, the texture sets, faces, placement and computed
 * normals, and finally moves it into the object. Draw later uses the environment channels recorded
 * during the build to recompute those coordinates for the current camera before each host draw.
 */
#include "Mesh.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <cstring>

namespace fx {
namespace {

// Names are compared exactly: same length and the same bytes, case included.
bool SameText(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

Material MeshMaterial() {
    Material m;
    m.name = "Material creado por la clase mesh";
    const float c1[4] = {1, 1, 1, 0}, c2[4] = {1, 1, 1, 1}, c3[4] = {1, 1, 1, 1};
    std::memcpy(m.color1, c1, sizeof c1);
    std::memcpy(m.color2, c2, sizeof c2);
    std::memcpy(m.color3, c3, sizeof c3);
    m.power = 50.0f;
    return m;
}

}  // namespace

Mesh::~Mesh() = default;

void Mesh::LoadFromFile(const char* fileName, SystemHandler* host) {
    MeshFile file;
    file.Load(fileName);  // a failed load leaves the file empty: an empty mesh
    BuildFrom(file, host);
}

void Mesh::BuildFrom(const MeshFile& file, SystemHandler* host) {
    Geometry g;
    g.SetUVChannelCount(static_cast<std::uint32_t>(file.materials.size()));

    // Plain layers take channels 0 .. k-1 and environment layers k onwards, each
    // group in file order. A blend or source name that is not recognised keeps
    // the previous material's value.
    Material material = MeshMaterial();
    std::uint32_t plainChannel = 0;
    std::uint32_t environmentChannel = 0;
    // Counting the plain layers first makes the environment channels start right after them.
    // Example: extraChannel values 0, 1, 0, 1 give channels 0, 2, 1, 3 and environmentChannels_ =
    // {2, 3}.
    for (const MeshFileMaterial& m : file.materials)
        if (m.extraChannel == 0) ++environmentChannel;
    // Declared outside the loop, so blend and source carry over from one file material to the next
    // when a name is not recognised.
    MaterialLayer layer;
    for (const MeshFileMaterial& m : file.materials) {
        if (SameText(m.blendName, "Normal")) layer.blend = BlendMode::Normal;
        else if (SameText(m.blendName, "Add")) layer.blend = BlendMode::Add;
        else if (SameText(m.blendName, "Alpha")) layer.blend = BlendMode::Alpha;
        if (SameText(m.sourceName, "Unit")) layer.source = ColorSource::Unit;
        else if (SameText(m.sourceName, "Diffuse")) layer.source = ColorSource::Diffuse;
        layer.texture = host->LoadTexture(m.textureFile, 0, 0, 0);
        if (m.extraChannel == 0) {
            layer.channel = plainChannel++;
        } else {
            layer.channel = environmentChannel++;
            environmentChannels_.push_back(layer.channel);
        }
        material.layers.push_back(layer);
    }
    g.AddMaterial(material);

    const auto vertexCount = static_cast<std::uint32_t>(file.vertices.size());
    g.SetVertexCount(vertexCount);
    g.SetSuppliedNormalCount(vertexCount);
    // The file gives uvSetCount sets per vertex; set c feeds channel c.
    const std::uint32_t sets = std::min(static_cast<std::uint32_t>(std::max(file.uvSetCount, 0)),
                                        g.UVChannelCount());
    // sets clamps uvSetCount to the range 0 to the channel count. For example, uvSetCount 3 with
    // two channels copies sets 0 and 1, and a negative count copies none. A vertex with fewer sets
    // leaves its remaining pairs at (0, 0).
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        const MeshFileVertex& v = file.vertices[i];
        assert(v.ringLink >= 0 && static_cast<std::uint32_t>(v.ringLink) <= i &&
               "ring links name the vertex or an earlier one, as MeshFile::Load makes sure");
        // A link equal to i starts a ring of its own; an earlier index joins that vertex's ring,
        // which is already closed from an earlier turn.
        g.SetVertexShared(i, v.position, static_cast<std::uint32_t>(v.ringLink));
        g.SetSuppliedNormal(i, v.normal.x, v.normal.y, v.normal.z);
        for (std::uint32_t c = 0; c < sets && c < v.texCoords.size(); ++c)
            g.SetUV(c, i, v.texCoords[c].u, v.texCoords[c].v);
    }

    g.SetFaceCount(static_cast<std::uint32_t>(file.faces.size()));
    for (std::uint32_t j = 0; j < file.faces.size(); ++j) {
        const MeshFileFace& f = file.faces[j];
        assert(std::all_of(std::begin(f.indices), std::end(f.indices),
                           [&](std::int32_t k) { return k >= 0 && std::uint32_t(k) < vertexCount; }) &&
               "face corners lie in the vertex array, as MeshFile::Load makes sure");
        // Every face uses material 0, the only one added.
        g.SetFace(j, Face{static_cast<std::uint32_t>(f.indices[0]),
                          static_cast<std::uint32_t>(f.indices[1]),
                          static_cast<std::uint32_t>(f.indices[2]), 0});
    }

    SetMatrix(&file.transform.m[0][0]);
    g.ComputeNormals();
    suppliedNormals_ = file.hasNormals != 0;
    // Move-assignment replaces the contents, not the object, so a handle registered for geometry_
    // still names it.
    geometry_ = std::move(g);
}

int Mesh::Draw(const CameraRecord* camera) {
    if (host_ == nullptr) return 0;  // never registered: nothing to draw with
    host_->SetWorldTransform(&matrix_);
    host_->SetCamera(camera);
    host_->SetRenderState(kStateSuppliedNormals, suppliedNormals_ ? 1 : 0);
    // Regenerated on every draw because they depend on the camera; a null camera maps with the
    // placement alone.
    for (std::uint32_t channel : environmentChannels_)
        geometry_.RegenerateEnvironmentUVs(channel, GetMatrix(), camera);
    return host_->DrawGeometry(handle_);
}

}  // namespace fx
