// The camera that a CamReader owns and the host reads in place: 17 floats.
//
// Reference for host authors: docs/hosting.md.
#pragma once

#include "Engine.h"

namespace fx {

struct CameraRecord {
    Matrix matrix;    // view matrix, world to camera
    float fov;        // field of view, degrees
    float nearPlane;  // near clipping distance
    float farPlane;   // far clipping distance
    float width;      // display width in pixels
    float height;     // display height in pixels
};

static_assert(sizeof(CameraRecord) == 68);
static_assert(offsetof(CameraRecord, fov) == 48 && offsetof(CameraRecord, height) == 64);

}  // namespace fx
