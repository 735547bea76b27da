// Shared pieces of the host tests: the module's catalog as linked into the
// test program, plus test-only effects, and a shortcut to read a timeline text.
#pragma once

#include <string>
#include <vector>

#include "host/model/EffectCatalog.h"
#include "host/model/Timeline.h"

namespace fxhost::test {

// Every operation the "Probe" test effects received, as "id.Operation(...)",
// in call order. Cleared by the tests.
std::vector<std::string>& ProbeLog();

// The module's effects (linked in) followed by the test effects:
//   "Probe"  params Name, Client, CamReader, Level, On, Word: logs every
//            operation to ProbeLog() under its Name.
//   "Square" params X0, X1, Y, Size: a white square (blending off) moving
//            from X0 to X1 pixels over its phase, top at Y.
const EffectCatalog& TestCatalog();

// Parses `text` as the timeline "test.toml".
Timeline ParseTestTimeline(const std::string& text);
// What ParseTestTimeline refuses `text` with ("test.toml:LINE: reason"), or
// "accepted".
std::string RefusalOf(const std::string& text);

// ProbeLog() of a whole run on the silent trace back-end: start, the given
// frames in order, finish.
std::vector<std::string> ProbeRun(const Timeline& timeline, const std::vector<int>& frames);

}  // namespace fxhost::test
