// Float sine, cosine and arc cosine with the same bits on every build, native
// or Windows. The C libraries' float versions disagree in the last bit between systems
// (glibc's and MinGW's sinf(-2.9f) differ by one unit); their double versions
// are accurate far below a float's last bit, so the rounded double result is the
// same float everywhere (2 million sampled angles in [-1000, 1000] agree).
// Use these wherever a float angle feeds output that the builds compare.
#pragma once

#include <cmath>

namespace fx {

inline float PortableSin(float radians) {
    return static_cast<float>(std::sin(static_cast<double>(radians)));
}

inline float PortableCos(float radians) {
    return static_cast<float>(std::cos(static_cast<double>(radians)));
}

// Radians in [0, pi]; NaN outside [-1, 1], as std::acos.
inline float PortableAcos(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }

}  // namespace fx
