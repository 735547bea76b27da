// Turns a Wavefront OBJ file (and its MTL library) into mesh file records.
#pragma once

#include <string>

#include "meshfile/MeshFile.h"

namespace fx::tools {

// Reads `objPath` with tinyobjloader (polygons triangulated) into `out`, which
// must be freshly constructed:
// - one vertex per distinct (position, texture coordinate, normal) corner, so
//   vertices split where texture coordinates differ; all vertices of one OBJ
//   position form one ring (ringLink = the first of them);
// - every OBJ material becomes one mesh file material with its diffuse texture,
//   whose name (relative to the OBJ's folder, where its MTL is) is written
//   relative to `textureBase`, the folder the host will run in;
//   a material with a reflection map ("refl") becomes an environment layer with
//   that map. The MTL keys "blend" (Normal, Add, Alpha) and "source" (Unit,
//   Diffuse) override the defaults (Normal/Diffuse; Add/Unit for environment);
// - every plain material gets a texture set, all holding the OBJ coordinates
//   (one set when there are coordinates and no plain material);
// - the transform is the identity; the name is the file name without folders.
// False with `error` set when the OBJ cannot be read or has no faces.
bool ImportObj(const std::string& objPath, MeshFile& out, std::string& error, const std::string& textureBase = ".");

}  // namespace fx::tools
