// A scene object whose geometry comes from a mesh file. Every material of the
// file becomes one texture layer of the mesh's single material; layers marked
// as environment layers get their texture coordinates from the view at every
// Draw.
#pragma once

#include <cstdint>
#include <vector>

#include "meshfile/MeshFile.h"
#include "scene/SceneObject.h"

namespace fx {

class Mesh : public SceneObject {
public:
    Mesh() = default;
    // Releases the registration, if any (SceneObject).
    ~Mesh() override;

    // Builds the geometry, placement, supplied-normal flag and environment
    // channels from the file `fileName`. A file that cannot be read or is refused
    // gives an empty mesh (one material, no layers); nothing is reported. `host`
    // serves only to load the textures the file names (slot 17); the mesh is not
    // registered. Called once per mesh.
    void LoadFromFile(const char* fileName, SystemHandler* host);
    // The same from a file already read; its ring links and face corners must
    // be as MeshFile::Load leaves them (inside the vertex array, rings closed).
    void BuildFrom(const MeshFile& file, SystemHandler* host);

    // World transform, camera, render state 21 (1 when the file supplied normals),
    // the environment channels regenerated for this view, then the host's draw.
    int Draw(const CameraRecord* camera) override;

    bool SuppliedNormals() const { return suppliedNormals_; }
    // Channel index of each environment layer, in the order of the file's
    // materials.
    const std::vector<std::uint32_t>& EnvironmentChannels() const { return environmentChannels_; }

private:
    bool suppliedNormals_ = false;
    std::vector<std::uint32_t> environmentChannels_;
};

}  // namespace fx
