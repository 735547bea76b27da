// A run on the GL back-end with its outputs: PNG frames, video, contact sheet.
#pragma once

#include "PlayOptions.h"
#include "host/model/EffectCatalog.h"
#include "host/model/Timeline.h"

namespace fxhost {

// Draws frames 0 to options.end - 1 and writes those from options.first on.
// Returns the process exit code; throws on errors of the outputs or the setup.
int RunGl(const Timeline& timeline, const EffectCatalog& catalog, const PlayOptions& options);

}  // namespace fxhost
