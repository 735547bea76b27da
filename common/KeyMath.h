// Double-precision vector and quaternion arithmetic shared by the keyframe
// code (KeyPath, FlightKeys); internal to fx_camera_keys. The sums run in a
// fixed order: the fitted keys and the paths made from them must agree to the
// bit, in every build (-ffp-contract=off).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace fx::tools::keymath {

using Vec3 = std::array<double, 3>;
using Quat = std::array<double, 4>;  // w, x, y, z

// Key times closer than this, in seconds, count as equal (keys are sampled at k / rate).
inline constexpr double kTimeSlack = 1e-9;

// a x + b y, component by component.
template <std::size_t N>
std::array<double, N> Combine(double a, const std::array<double, N>& x, double b, const std::array<double, N>& y) {
    std::array<double, N> r{};
    for (std::size_t i = 0; i < N; ++i) r[i] = a * x[i] + b * y[i];
    return r;
}

template <std::size_t N>
double Norm(const std::array<double, N>& v) {
    double sum = 0;
    for (double c : v) sum += c * c;
    return std::sqrt(sum);
}

inline double Dot(const Quat& a, const Quat& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

// From `a` (t = 0) to `b` (t = 1) along the great arc through them, and on past
// b; not normalised, and the longer arc when Dot(a, b) < 0.
inline Quat Slerp(const Quat& a, const Quat& b, double t) {
    const double d = std::clamp(Dot(a, b), -1.0, 1.0);
    const double omega = std::acos(d);
    if (omega < 1e-9) return Combine(1 - t, a, t, b);
    return Combine(std::sin((1 - t) * omega) / std::sin(omega), a, std::sin(t * omega) / std::sin(omega), b);
}

}  // namespace fx::tools::keymath
