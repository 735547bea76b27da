/*
 * Writes the timeline's noise start into the module's environment variable, or removes that
 * variable, with each platform's own call.
 */
#include "NoiseSeed.h"

#include <cstdlib>
#include <string>

#include "Runner.h"
#include "plugin/NoiseSeed.h"

#if defined(_WIN32)
#  include <windows.h>
#endif

namespace fxhost {

void PinNoiseSeed(const Timeline& timeline) {
    // The text stays empty when there is no start, and it is then unused.
    const std::string text = timeline.noiseStart ? std::to_string(*timeline.noiseStart) : std::string();
#if defined(_WIN32)
    // The module reads the process environment, which the C runtime's copy
    // does not feed.
    const bool done = SetEnvironmentVariableA(fx::kNoiseSeedVariable, timeline.noiseStart ? text.c_str() : nullptr) != 0 ||
                      (!timeline.noiseStart && GetLastError() == ERROR_ENVVAR_NOT_FOUND);
#else
    // The final 1 replaces a value the user set. unsetenv also succeeds when the variable is
    // absent.
    const bool done = (timeline.noiseStart ? setenv(fx::kNoiseSeedVariable, text.c_str(), 1)
                                     : unsetenv(fx::kNoiseSeedVariable)) == 0;
#endif
    // The run stops here, before any instance exists.
    if (!done) throw RunError(std::string("cannot set ") + fx::kNoiseSeedVariable + " for the camera noise");
}

}  // namespace fxhost
