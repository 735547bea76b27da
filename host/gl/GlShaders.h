// GLSL sources of the GL back-end.
#pragma once

namespace fxhost::shaders {

// Screen polygons and text: pixel positions (origin top-left), texture
// coordinates and a colour per vertex. `mode` 0 colour only, 1 colour times the
// texture, 2 colour with the texture's red channel as coverage (text).
extern const char* const kScreenVertex;
extern const char* const kScreenFragment;

// Registered shapes: world then view transform, perspective, one directional
// light and the ambient light, up to four material layers.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;

}  // namespace fxhost::shaders
