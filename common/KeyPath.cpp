#include "KeyPath.h"

#include <algorithm>
#include <cmath>

#include "KeyMath.h"

namespace fx::tools {
namespace {

using keymath::Combine;
using keymath::Dot;
using keymath::kTimeSlack;
using keymath::Norm;
using keymath::Quat;
using keymath::Slerp;
using keymath::Vec3;

Vec3 Wide(const Position& p) { return {p[0], p[1], p[2]}; }
Position Narrow(const Vec3& p) { return {float(p[0]), float(p[1]), float(p[2])}; }
Quat Wide(const Quaternion& q) { return {q[0], q[1], q[2], q[3]}; }
Quaternion Narrow(const Quat& q) {
    const double n = Norm(q);
    return {float(q[0] / n), float(q[1] / n), float(q[2] / n), float(q[3] / n)};
}

Quat Multiply(const Quat& a, const Quat& b) {
    return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
            a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
            a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
            a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}
Quat Conjugate(const Quat& q) { return {q[0], -q[1], -q[2], -q[3]}; }
// Unit quaternion to its half-angle rotation vector and back.
Vec3 Log(const Quat& q) {
    const Vec3 v{q[1], q[2], q[3]};
    const double s = Norm(v);
    if (s < 1e-12) return {0, 0, 0};
    return Combine(std::atan2(s, q[0]) / s, v, 0, v);
}
Quat Exp(const Vec3& v) {
    const double angle = Norm(v);
    if (angle < 1e-12) return {1, v[0], v[1], v[2]};
    const double k = std::sin(angle) / angle;
    return {std::cos(angle), k * v[0], k * v[1], k * v[2]};
}

// The segment's fraction, eased where a key asks for the camera to rest:
// the slope is 0 at an eased end and 1 at the other.
double Ease(double u, bool atStart, bool atEnd) {
    if (atStart && atEnd) return u * u * (3 - 2 * u);
    if (atStart) return u * u * (2 - u);
    if (atEnd) return 1 - (1 - u) * (1 - u) * (1 + u);
    return u;
}

// Cubic Hermite value on a segment of `duration` seconds.
template <std::size_t N>
std::array<double, N> Hermite(const std::array<double, N>& p0, const std::array<double, N>& v0,
                              const std::array<double, N>& p1, const std::array<double, N>& v1, double duration,
                              double u) {
    const double u2 = u * u, u3 = u2 * u;
    std::array<double, N> r{};
    for (std::size_t i = 0; i < N; ++i)
        r[i] = (2 * u3 - 3 * u2 + 1) * p0[i] + (u3 - 2 * u2 + u) * duration * v0[i] + (3 * u2 - 2 * u3) * p1[i] +
               (u3 - u2) * duration * v1[i];
    return r;
}

// Velocities at the keys for values `p` at times `t`, interior ones given;
// the ends get a natural spline's (no curvature at the first and last key).
template <std::size_t N>
void NaturalEnds(const std::vector<std::array<double, N>>& p, const std::vector<double>& t,
                 std::vector<std::array<double, N>>& v) {
    const std::size_t n = p.size();
    if (n == 2) {
        v[0] = v[1] = Combine(1 / (t[1] - t[0]), p[1], -1 / (t[1] - t[0]), p[0]);
        return;
    }
    const auto slope = [&](std::size_t i) { return Combine(1 / (t[i + 1] - t[i]), p[i + 1], -1 / (t[i + 1] - t[i]), p[i]); };
    v[0] = Combine(1.5, slope(0), -0.5, v[1]);
    v[n - 1] = Combine(1.5, slope(n - 2), -0.5, v[n - 2]);
}

// Centripetal Catmull-Rom: at every interior key the tangent of the spline
// whose knots are spaced by the square root of the chords (Barry-Goldman),
// turned into a velocity per second with the average knot rate of the two
// neighbouring segments, so the velocity is the same on both sides of the key.
std::vector<Vec3> CentripetalVelocities(const std::vector<Vec3>& p, const std::vector<double>& t) {
    std::vector<Vec3> v(p.size(), Vec3{0, 0, 0});
    if (p.size() < 2) return v;
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        const double k0 = std::sqrt(Norm(Combine(1, p[i], -1, p[i - 1])));
        const double k1 = std::sqrt(Norm(Combine(1, p[i + 1], -1, p[i])));
        if (k0 == 0 || k1 == 0) continue;  // standing still on one side: at rest here
        const Vec3 m = Combine(1, Combine(1 / k0, Combine(1, p[i], -1, p[i - 1]), -1 / (k0 + k1),
                                          Combine(1, p[i + 1], -1, p[i - 1])),
                               1 / k1, Combine(1, p[i + 1], -1, p[i]));
        v[i] = Combine((k0 + k1) / (t[i + 1] - t[i - 1]), m, 0, m);
    }
    NaturalEnds(p, t, v);
    return v;
}

// Velocities of a value that is splined in time (three-point derivative at
// uneven spacing).
template <std::size_t N>
std::vector<std::array<double, N>> TimeVelocities(const std::vector<std::array<double, N>>& p,
                                                  const std::vector<double>& t) {
    std::vector<std::array<double, N>> v(p.size(), std::array<double, N>{});
    if (p.size() < 2) return v;
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        const double d0 = t[i] - t[i - 1], d1 = t[i + 1] - t[i];
        const auto s0 = Combine(1 / d0, p[i], -1 / d0, p[i - 1]);
        const auto s1 = Combine(1 / d1, p[i + 1], -1 / d1, p[i]);
        v[i] = Combine(d1 / (d0 + d1), s0, d0 / (d0 + d1), s1);
    }
    NaturalEnds(p, t, v);
    return v;
}

}  // namespace

CameraFrame FrameOfPose(const KeyPose& pose) {
    constexpr double kPi = 3.14159265358979323846;
    return {static_cast<float>(pose.fovDegrees * kPi / 180), 1, pose.rotation, ToFileAxes(pose.position)};
}

KeyPath::KeyPath(const CameraKeys& keys) : keys_(keys) {
    if (keys.interpolation != Interpolation::CatmullRom) return;
    const std::vector<CameraKey>& list = keys.keys;
    std::vector<double> times;
    std::vector<Vec3> positions, targets;
    std::vector<std::array<double, 1>> fovs;
    lookAtTargets_ = true;
    for (const CameraKey& key : list) {
        times.push_back(key.time);
        positions.push_back(Wide(key.position));
        fovs.push_back({key.fovDegrees});
        lookAtTargets_ = lookAtTargets_ && key.target.has_value();
        if (key.target) targets.push_back(Wide(*key.target));
        // q and -q are one rotation: keep each key on the side of the one before.
        Quat q = Wide(key.rotation);
        if (!rotations_.empty() && Dot(rotations_.back(), q) < 0) q = Combine(-1, q, 0, q);
        rotations_.push_back(q);
    }
    positionVelocity_ = CentripetalVelocities(positions, times);
    if (lookAtTargets_) targetVelocity_ = CentripetalVelocities(targets, times);
    fovVelocity_ = TimeVelocities(fovs, times);

    // Rotations: the turn of each segment per second as a rotation vector, in
    // the frame of the segment's first key (the same as in its last's).
    std::vector<Vec3> turns;
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        const Vec3 turn = Log(Multiply(Conjugate(rotations_[i]), rotations_[i + 1]));
        turns.push_back(Combine(1 / (times[i + 1] - times[i]), turn, 0, turn));
    }
    angularVelocity_.assign(list.size(), Vec3{0, 0, 0});
    if (list.size() == 2) angularVelocity_[0] = angularVelocity_[1] = turns[0];
    if (list.size() > 2) {
        for (std::size_t i = 1; i + 1 < list.size(); ++i) {
            const double d0 = times[i] - times[i - 1], d1 = times[i + 1] - times[i];
            angularVelocity_[i] = Combine(d1 / (d0 + d1), turns[i - 1], d0 / (d0 + d1), turns[i]);
        }
        angularVelocity_.front() = Combine(1.5, turns.front(), -0.5, angularVelocity_[1]);
        angularVelocity_.back() = Combine(1.5, turns.back(), -0.5, angularVelocity_[list.size() - 2]);
    }
}

KeyPose KeyPath::At(double time) const {
    const std::vector<CameraKey>& list = keys_.keys;
    // The first key later than `time`.
    const auto next = static_cast<std::size_t>(
        std::upper_bound(list.begin(), list.end(), time + kTimeSlack,
                         [](double t, const CameraKey& key) { return t < key.time; }) -
        list.begin());
    if (next == 0 || next == list.size()) {
        const CameraKey& key = list[next == 0 ? 0 : list.size() - 1];
        return {key.position, key.rotation, key.fovDegrees};
    }
    const CameraKey& a = list[next - 1];
    const CameraKey& b = list[next];
    const double u = Ease((time - a.time) / (b.time - a.time), a.easeInOut, b.easeInOut);
    return keys_.interpolation == Interpolation::CatmullRom ? Smooth(next - 1, u) : Linear(next - 1, u);
}

KeyPose KeyPath::Linear(std::size_t segment, double fraction) const {
    const CameraKey& a = keys_.keys[segment];
    const CameraKey& b = keys_.keys[segment + 1];
    // In 32-bit floats through the player's own blends, as camera files have
    // always been made.
    const auto u = static_cast<float>(fraction);
    KeyPose pose;
    pose.position = LerpPosition(a.position, b.position, u);
    pose.rotation = Narrow(Wide(SlerpRotation(a.rotation, b.rotation, u)));
    pose.fovDegrees = a.fovDegrees + (b.fovDegrees - a.fovDegrees) * u;
    return pose;
}

KeyPath::Quat KeyPath::SmoothRotation(std::size_t i, double u) const {
    // A cubic Bezier curve on the sphere of rotations (de Casteljau with
    // slerps) whose inner control points give the keys' angular velocities.
    const double duration = keys_.keys[i + 1].time - keys_.keys[i].time;
    const Quat& q0 = rotations_[i];
    const Quat& q3 = rotations_[i + 1];
    const Quat q1 = Multiply(q0, Exp(Combine(duration / 3, angularVelocity_[i], 0, angularVelocity_[i])));
    const Quat q2 = Multiply(q3, Exp(Combine(-duration / 3, angularVelocity_[i + 1], 0, angularVelocity_[i + 1])));
    const Quat a = Slerp(q0, q1, u), b = Slerp(q1, q2, u), c = Slerp(q2, q3, u);
    return Slerp(Slerp(a, b, u), Slerp(b, c, u), u);
}

KeyPose KeyPath::Smooth(std::size_t i, double u) const {
    const CameraKey& a = keys_.keys[i];
    const CameraKey& b = keys_.keys[i + 1];
    const double duration = b.time - a.time;
    KeyPose pose;
    pose.position = Narrow(Hermite(Wide(a.position), positionVelocity_[i], Wide(b.position), positionVelocity_[i + 1],
                                   duration, u));
    pose.fovDegrees = Hermite(std::array<double, 1>{a.fovDegrees}, fovVelocity_[i],
                              std::array<double, 1>{b.fovDegrees}, fovVelocity_[i + 1], duration, u)[0];
    pose.fovDegrees = std::clamp(pose.fovDegrees, 1e-3, 179.999);
    if (lookAtTargets_) {
        const Position target = Narrow(Hermite(Wide(*a.target), targetVelocity_[i], Wide(*b.target),
                                               targetVelocity_[i + 1], duration, u));
        try {
            pose.rotation = LookAtRotation(pose.position, target, keys_.up);
            return pose;
        } catch (const CameraKeyError&) {
            // The splined target met the camera or its up: turn as between rotations.
        }
    }
    pose.rotation = Narrow(SmoothRotation(i, u));
    return pose;
}

}  // namespace fx::tools
