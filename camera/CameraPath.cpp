#include "CameraPath.h"

#include <cassert>
#include <cmath>
#include <cstdint>

#include "platform/PortableMath.h"
#include "plugin/Engine.h"
#include "plugin/Truncate.h"

namespace fx {
namespace {

// The file's angle in radians to degrees, with the recording's own constant
// (close to 1 / (2 pi)) so that angles match it to the last bit.
constexpr float kRadiansToTurns = 0.15915498f;

struct Pose {
    Quaternion rotation;
    Position position;
    float fov;  // radians
};

Pose PoseAt(const CameraPath& path, float frame) {
    const float fraction = frame - std::floor(frame);
    // Before the start the position is negative: its truncation, taken as
    // unsigned, wraps like the recording did.
    const auto index = static_cast<std::uint32_t>(TruncateToInt(frame)) % path.frameCount;
    const CameraFrame& a = path.frames[index];
    if (path.frameCount == 1) return {a.rotation, a.position, a.fov};
    const CameraFrame& b = path.frames[(index + 1) % path.frameCount];
    return {SlerpRotation(a.rotation, b.rotation, fraction),
            LerpPosition(a.position, b.position, fraction), a.fov + (b.fov - a.fov) * fraction};
}

}  // namespace

Quaternion SlerpRotation(Quaternion a, const Quaternion& b, float t) {
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    if (d < 0) {
        for (float& component : a) component = -component;
        d = -d;
    }
    const float omega = PortableAcos(d);  // NaN when rounding puts d above 1
    float k0 = 1 - t;
    float k1 = t;
    if (std::fabs(omega) > 0.0001f) {
        const float inverseSin = 1 / PortableSin(omega);
        k0 = PortableSin((1 - t) * omega) * inverseSin;
        k1 = PortableSin(t * omega) * inverseSin;
    }
    return {k0 * a[0] + k1 * b[0], k0 * a[1] + k1 * b[1], k0 * a[2] + k1 * b[2],
            k0 * a[3] + k1 * b[3]};
}

Position LerpPosition(const Position& a, const Position& b, float t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

void SampleCameraPath(const CameraPath& path, float tStart, float hz, float time,
                      CameraRecord& camera) {
    assert(path.Loaded() && "SampleCameraPath needs a loaded path");
    const Pose pose = PoseAt(path, (time - tStart) * hz);

    // File axes to the engine's: the rotation's y and z swap with a sign, as
    // the position's do.
    const float w = pose.rotation[0], x = pose.rotation[1];
    const float y = -pose.rotation[3], z = pose.rotation[2];
    const Point3 eye{pose.position[0], -pose.position[2], pose.position[1]};
    const float s = path.frames[0].scale;

    auto& m = camera.matrix.m;
    m[0][0] = s * (w * w + x * x - y * y - z * z);
    m[0][1] = 2 * s * (w * y - x * z);
    m[0][2] = 2 * s * (w * z + x * y);
    m[1][0] = 2 * s * (x * y - w * z);
    m[1][1] = -2 * s * (w * x + y * z);
    m[1][2] = s * (w * w - x * x + y * y - z * z);
    m[2][0] = 2 * s * (x * z + w * y);
    m[2][1] = -s * (w * w - x * x - y * y + z * z);
    m[2][2] = 2 * s * (y * z - w * x);

    // The eye maps to the origin: t = -(eye . R), from the new rotation part only.
    const Point3 turned = VorlamMatrixRotatePoint(&camera.matrix, eye);
    m[3][0] = -turned.x;
    m[3][1] = -turned.y;
    m[3][2] = -turned.z;

    camera.fov = pose.fov * 360 * kRadiansToTurns;
}

}  // namespace fx
