// The one setting the module takes from outside its parameters: where the
// noise that shakes CamNoise's camera starts, pinned so that a host can draw
// the same frames on every run.
//
// Reference for host authors: docs/hosting.md.
#pragma once

#include "ContractVersion.h"

namespace fx {

// Name of the environment variable read at every CamNoise Init. When it holds
// a start number (one or more decimal digits and nothing else, no sign or
// blank, at most 4294967295; leading zeros are allowed) the noise table is
// filled from that number. Unset, empty or anything else: from the clock
// (seconds since 1970), which differs from run to run. On Windows the module reads the process
// environment (GetEnvironmentVariableA), so SetEnvironmentVariableA and the C
// runtime's _putenv both reach it; set it from the thread that drives the
// effects, before their Init.
inline constexpr char kNoiseSeedVariable[] = "FX_NOISE_SEED";

}  // namespace fx
