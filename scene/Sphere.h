// A generated latitude-longitude sphere: a top pole row, half - 1 rings and a
// bottom row, N + 1 vertices per row (the last repeats the first, so the one
// texture channel wraps once). Pole rows and the two ends of every ring share
// position rings, so poles and the seam are smooth.
#pragma once

#include <cstdint>

#include "scene/SceneObject.h"

namespace fx {

class Sphere : public SceneObject {
public:
    // Radius 100, 16 segments, whole; the geometry is built at once.
    Sphere();
    // Releases the registration, if any (SceneObject).
    ~Sphere() override;

    // Rebuilds only when `radius` differs from the current one.
    void SetRadius(float radius);
    // Rebuilds only when `segments` differs from the current value; values below
    // 4 store 4.
    void SetSegments(std::uint32_t segments);

    // World transform, camera, then the host's draw; no render state.
    int Draw(const CameraRecord* camera) override;

    // Regenerates positions, rings, texture coordinates and faces from the
    // fields, then the normals. Materials already added are kept.
    void Rebuild();

    float Radius() const { return radius_; }
    float Cut() const { return cut_; }
    std::uint32_t Segments() const { return segments_; }

private:
    float radius_ = 100.0f;
    float cut_ = 0.0f;  // fraction removed at the bottom; 0 is a whole sphere
    std::uint32_t segments_ = 16;
};

}  // namespace fx
