/*
 * Builds the sphere's geometry from radius, cut and segment count. Rebuild resizes the inherited
 * Geometry, writes the pole rows and rings with their texture coordinates and ring links, winds
 * the faces and computes normals. The setters rebuild only on change, and Draw forwards placement
 * and camera to the host.
 */
#include "Sphere.h"

#include <cmath>

#include "platform/PortableMath.h"

namespace fx {
namespace {

// Single-precision constants the generated coordinates are made with.
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kInverseTwoPi = 0.15915494f;
constexpr float kInversePi = 0.31830987f;

}  // namespace

Sphere::Sphere() { Rebuild(); }

Sphere::~Sphere() = default;

void Sphere::SetRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    Rebuild();
}

void Sphere::SetSegments(std::uint32_t segments) {
    if (segments == segments_) return;
    // The clamp keeps half - 1 and n - 2 above zero in Rebuild, where both are unsigned.
    segments_ = segments < 4 ? 4 : segments;
    Rebuild();
}

int Sphere::Draw(const CameraRecord* camera) {
    if (host_ == nullptr) return 0;  // never registered: nothing to draw with
    host_->SetWorldTransform(&matrix_);
    host_->SetCamera(camera);
    return host_->DrawGeometry(handle_);
}

void Sphere::Rebuild() {
    const std::uint32_t n = segments_;
    const float r = radius_;
    const std::uint32_t half = n / 2;
    const bool whole = cut_ < 0.00001f;
    const float thetaMax = (1.0f - cut_) * kPi;
    const float stepPhi = kTwoPi / static_cast<float>(n);
    // Whole: ring i lies at angle i * 2pi / n from the top. Cut: the spacing is 2 * thetaMax / (n
    // - 2), and the last ring is placed at thetaMax exactly.
    const float stepTheta = whole ? stepPhi : 2.0f * thetaMax / static_cast<float>(n - 2);
    const std::uint32_t row = n + 1;
    auto idx = [row](std::uint32_t i, std::uint32_t j) { return row * i + j; };

    Geometry& g = geometry_;
    // Example with n = 16: half = 8, rows of 17 vertices, 17 * 9 = 153 vertices, and 2 * 16 * 7 =
    // 224 faces (16 per cap plus 32 for each of the 6 bands).
    g.SetVertexCount(row * (half + 1));
    g.SetFaceCount(2 * n * (half - 1));
    if (g.UVChannelCount() == 0) g.SetUVChannelCount(1);

    // Top pole row: one ring through vertex 0.
    float a = 0.0f;
    for (std::uint32_t j = 0; j <= n; ++j, a += stepPhi) {
        // All n + 1 pole vertices sit at (0, 0, r) in vertex 0's ring, and their u spread gives
        // each cap triangle its own longitude.
        g.SetVertexShared(idx(0, j), 0.0f, 0.0f, r, idx(0, 0));
        g.SetUV(0, idx(0, j), a * kInverseTwoPi, 1.0f);
    }

    // Rings: v follows the ring number, not the cut.
    float theta = stepTheta;
    float s = kTwoPi / static_cast<float>(n);
    for (std::uint32_t ring = 1; ring + 1 <= half; ++ring, theta += stepTheta, s += stepPhi) {
        const float angle = !whole && ring == half - 1 ? thetaMax : theta;
        const float z = r * PortableCos(angle);
        const float rho = r * PortableSin(angle);
        // s is ring * 2pi / n, so v = 1 - 2 * ring / n: ring 1 of 16 segments gets 0.875.
        const float v = 1.0f - s * kInversePi;
        a = 0.0f;
        for (std::uint32_t j = 0; j <= n; ++j, a += stepPhi) {
            const float x = rho * PortableCos(a), y = rho * PortableSin(a);
            if (j < n) g.SetVertex(idx(ring, j), x, y, z);
            else g.SetVertexShared(idx(ring, j), x, y, z, idx(ring, 0));
            g.SetUV(0, idx(ring, j), a * kInverseTwoPi, v);
        }
    }

    // Bottom row: one ring through its first vertex.
    const float bottom = whole ? -r : r * PortableCos(thetaMax);
    a = 0.0f;
    for (std::uint32_t j = 0; j <= n; ++j, a += stepPhi) {
        g.SetVertexShared(idx(half, j), 0.0f, 0.0f, bottom, idx(half, 0));
        g.SetUV(0, idx(half, j), a * kInverseTwoPi, 0.0f);
    }

    // Faces wind so that (P[b] - P[a]) x (P[c] - P[a]) points outwards.
    std::uint32_t f = 0;
    // Top cap: one triangle per segment from the pole row to ring 1. Then come two triangles per
    // quad between rings i and i + 1, and finally the bottom cap.
    for (std::uint32_t j = 0; j < n; ++j) g.SetFace(f++, {idx(0, j), idx(1, j), idx(1, j + 1), 0});
    for (std::uint32_t i = 1; i + 2 <= half; ++i) {
        for (std::uint32_t j = 0; j < n; ++j) {
            g.SetFace(f++, {idx(i, j), idx(i + 1, j), idx(i + 1, j + 1), 0});
            g.SetFace(f++, {idx(i, j), idx(i + 1, j + 1), idx(i, j + 1), 0});
        }
    }
    const std::uint32_t last = half - 1;
    for (std::uint32_t j = 0; j < n; ++j)
        g.SetFace(f++, {idx(last + 1, j), idx(last, j + 1), idx(last, j), 0});

    g.ComputeNormals();
}

}  // namespace fx
