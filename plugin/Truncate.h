// Float-to-integer conversion toward zero, defined for every float.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace fx {

// Truncates toward zero to a signed 32-bit integer. Values beyond the range
// saturate and NaN gives 0, where the plain conversion would be undefined.
inline std::int32_t TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace fx
