// The 3D transforms of the GL back-end, from the module's row-vector matrices
// to GL's column-major ones.
//
// Camera space: x right, y up, z forward (the camera looks along +z). A
// point p of a shape reaches camera space as p·W·V (W the world transform of
// slot 28, V the camera record's view matrix), then the perspective maps
// [near, far] to depth 0..1 with the horizontal field of view `fov`.
#pragma once

#include <string>

#include "plugin/CameraRecord.h"

namespace fxhost {

struct Mat4 {
    float m[16];  // column-major, as glUniformMatrix4fv takes it untransposed
};
struct Mat3 {
    float m[9];  // column-major
};

// The camera a draw uses. Bad or missing values are replaced; `problem` then
// says which (empty otherwise).
struct CameraView {
    fx::Matrix view;
    float fov;     // horizontal, degrees, in (0, 180)
    float near;    // > 0
    float far;     // > near
    float aspect;  // width / height > 0
};
CameraView ResolveCamera(const fx::CameraRecord* camera, float displayWidth, float displayHeight,
                         std::string& problem);

// p·W·V as one GL matrix.
Mat4 WorldView(const fx::Matrix& world, const fx::Matrix& view);
// The perspective of `camera`, with picture rows stored top row first (y
// flipped against GL's convention).
Mat4 Perspective(const CameraView& camera);
// Turns normals into camera space: the inverse transpose of the linear part of
// W·V (the linear part itself when that is singular).
Mat3 NormalMatrix(const fx::Matrix& world, const fx::Matrix& view);

}  // namespace fxhost
