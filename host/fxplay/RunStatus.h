// The exit status of a finished run of fxplay.
#pragma once

#include "host/run/Runner.h"

namespace fxhost {

inline constexpr int kExitGlErrors = 3;
inline constexpr int kExitStrict = 4;

// 3 when the back-end saw GL errors; else, with `strict`, 4 when the run gave
// warnings (settings that did not take) or an effect sent any message, after
// saying how many on standard error; else 0.
int RunStatus(const Runner& runner, int messages, int glErrors, bool strict);

}  // namespace fxhost
