// The exit status of a finished run of fxplay.
#pragma once

#include "host/run/Backend.h"

namespace fxhost {

inline constexpr int kExitGlErrors = 3;
inline constexpr int kExitStrict = 4;

// 3 when the back-end saw GL errors; else, with `strict`, 4 when the timeline
// gave warnings or an effect or the back-end itself gave any message, after
// saying how many on standard error; else 0.
int RunStatus(int warnings, const Backend& backend, int glErrors, bool strict);

}  // namespace fxhost
