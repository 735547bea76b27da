// Turns a Wavefront OBJ file (and its MTL library) into mesh file records.
#pragma once

#include <string>
#include <vector>

#include "meshfile/MeshFile.h"

namespace fx::tools {

class TextFiles;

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
// - an OBJ without materials gets one, "default": white, untextured, Normal/
//   Diffuse; faces without a known material take the first;
// - every plain material gets a texture set, all holding the OBJ coordinates
//   (one set when there are coordinates and no plain material);
// - the transform is the identity; the name is the file name without folders.
// False with `error` set ("FILE[:LINE]: reason", a line each) when the OBJ
// cannot be read, is not text (ReadTextFile), the OBJ reader refuses it, or it
// has no faces. The OBJ reader's warnings, and its MTL reader's, are added to
// `warnings` (may be null) as "FILE[:LINE]: warning: reason", placed in the
// file they are about.
bool ImportObj(const std::string& objPath, MeshFile& out, std::string& error, const std::string& textureBase = ".",
               std::vector<std::string>* warnings = nullptr);
// The same, reading the OBJ and its MTLs through `files` (those read before,
// by CheckObjSources, are not read again).
bool ImportObj(const std::string& objPath, TextFiles& files, MeshFile& out, std::string& error,
               const std::string& textureBase = ".", std::vector<std::string>* warnings = nullptr);

}  // namespace fx::tools
