// Sampling a camera path at a time into the CameraRecord the host reads. All
// arithmetic is in 32-bit floats, so a path plays back the same everywhere.
#pragma once

#include <array>

#include "CameraFile.h"
#include "plugin/CameraRecord.h"

namespace fx {

using Quaternion = std::array<float, 4>;  // scalar first
using Position = std::array<float, 3>;

// Spherical blend from `a` (t = 0) to `b` (t = 1) along the shorter arc; near
// (angle <= 0.0001) or numerically equal rotations blend linearly. Not normalised.
Quaternion SlerpRotation(Quaternion a, const Quaternion& b, float t);

// a + (b - a) x t per component.
Position LerpPosition(const Position& a, const Position& b, float t);

// Writes the rotation part, translation and fov of `camera` from `path` (which
// must be loaded) at host time `time`. The path starts at `tStart`, holds `hz`
// samples per second and repeats: past its last frame it blends back into frame
// 0. nearPlane, farPlane, width and height are not touched.
void SampleCameraPath(const CameraPath& path, float tStart, float hz, float time,
                      CameraRecord& camera);

}  // namespace fx
