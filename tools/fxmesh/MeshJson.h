// JSON views of a mesh file as read and of the Mesh built from it, for
// `fxmesh dump`. Floats are JSON numbers with the fewest digits that read back
// to the same 32-bit value; infinities and NaN, which JSON lacks, are null.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "meshfile/MeshFile.h"
#include "scene/Mesh.h"

namespace fx::tools {

// Numbers held as 32-bit floats, so they print at that precision.
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, float>;

// Keys: name, uvSetCount, hasNormals, transform, vertices, faces, materials.
Json MeshFileJson(const MeshFile& file);
// Keys: positions, rings, suppliedNormals, normals, uvChannels, faces, material,
// environmentChannels, hasSuppliedNormals, matrix.
Json MeshJson(const Mesh& mesh);

}  // namespace fx::tools
