// Which parameters a track may drive. A track changes a parameter between
// frames, so it must be one that its effect reads again after Init (at
// Prepare or Render); the interval keys and objects are fixed at start.
#pragma once

#include <string>

namespace fxhost {

// Why a track may not drive parameter `key` of the effect named `effect`
// (descriptor name), as a phrase for a refusal; empty when it may.
std::string WhyNotAnimatable(const std::string& effect, const std::string& key);

// Whether the effect reads `key` only at Init: a new value shows after the
// next Init (a restart of the run).
bool ReadOnlyAtInit(const std::string& effect, const std::string& key);

}  // namespace fxhost
