// Where the timeline's camera noise starts, handed to the module. The module
// reads it from the environment at every CamNoise Init (plugin/NoiseSeed.h), so
// a host pins it before each run starts; the process environment is shared, so runs on one
// process must not overlap.
#pragma once

#include "host/model/Timeline.h"

namespace fxhost {

// Sets the module's variable to the timeline's noise start, or removes it when
// the timeline leaves the start to the module (its clock), whatever the user
// had set. Call before Runner::Start; throws RunError when the environment
// cannot be changed.
void PinNoiseSeed(const Timeline& timeline);

}  // namespace fxhost
