// Mesh file bytes through the reader, then the mesh build and a draw with an
// environment channel, as the viewer would do with a hostile "dat/cara.imh".
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "meshfile/MeshFile.h"
#include "scene/Mesh.h"
#include "support/RecordingHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fx::MeshFile file;
    file.LoadFromMemory(std::string_view(reinterpret_cast<const char*>(data), size));
    fx::test::RecordingHost host;
    host.recording = false;
    fx::Mesh mesh;
    mesh.BuildFrom(file, &host);
    mesh.Register(&host);
    fx::CameraRecord camera{};
    camera.matrix = fx::kIdentityMatrix;
    mesh.Draw(&camera);
    mesh.GetGeometry().SetFacesChanged(true);
    return 0;
}
