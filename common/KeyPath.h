// The pose of a keyframed camera at any time of its path: linear or smooth
// between keys (CameraKeys.h), with the easing of the keys.
#pragma once

#include <array>
#include <vector>

#include "CameraKeys.h"

namespace fx::tools {

struct KeyPose {
    Position position{};              // scene axes
    Quaternion rotation{1, 0, 0, 0};  // file axes, unit
    double fovDegrees = 60;
};

// The camera-file frame of a pose, as SampleCameraKeys writes it: scale 1,
// fov in radians, position in file axes.
CameraFrame FrameOfPose(const KeyPose& pose);

class KeyPath {
public:
    // `keys` must outlive the path and hold at least one key.
    explicit KeyPath(const CameraKeys& keys);

    // The pose at `time` seconds from the start; the first pose before the
    // first key, the last after the last.
    KeyPose At(double time) const;

private:
    using Vec3 = std::array<double, 3>;
    using Quat = std::array<double, 4>;

    KeyPose Linear(std::size_t segment, double u) const;
    KeyPose Smooth(std::size_t segment, double u) const;
    Quat SmoothRotation(std::size_t segment, double u) const;

    const CameraKeys& keys_;
    bool lookAtTargets_ = false;  // smooth: every key has a target; rotations look at it
    // Smooth paths: per key, velocities per second (rotations: angular velocity
    // as a quaternion log, in the key's own frame) and rotations on one hemisphere.
    std::vector<Vec3> positionVelocity_, targetVelocity_, angularVelocity_;
    std::vector<std::array<double, 1>> fovVelocity_;
    std::vector<Quat> rotations_;
};

}  // namespace fx::tools
