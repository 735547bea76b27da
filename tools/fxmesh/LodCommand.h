// `fxmesh lod`: the progressive mesh of a mesh file or of a generated sphere,
// as JSON.
#pragma once

#include <CLI/CLI.hpp>

#include "MeshJson.h"
#include "meshfile/ProgressiveMesh.h"

namespace fx::tools {

// Keys: faces (the current face list, each [a, b, c, material]), nextSlot, and
// records: the pending collapses, the one applied last first, each with
// removed, kept and faces (positions in the face list).
Json ProgressiveMeshJson(const ProgressiveMesh& mesh);

// lod FILE | --sphere SEGMENTS [--steps N]
void AddLodCommand(CLI::App& app);

}  // namespace fx::tools
