/*
 * Turns a finished run's counts into an exit code. GL errors give 3 whatever else happened.
 * Otherwise, only with strict, any warning or message gives 4 after a one-line summary on standard
 * error.
 */
#include "RunStatus.h"

#include <cstdio>

namespace fxhost {
namespace {

// Gives "1 warning" but "0 warnings" and "2 messages".
const char* Plural(int count) { return count == 1 ? "" : "s"; }

}  // namespace

int RunStatus(int warnings, const Backend& backend, int glErrors, bool strict) {
    if (glErrors > 0) return kExitGlErrors;
    const int effects = backend.MessageCount(), host = backend.HostMessageCount();
    if (!strict || warnings + effects + host == 0) return 0;
    std::fprintf(stderr, "fxplay: --strict: %d warning%s, %d message%s from effects and %d from the host\n", warnings,
                 Plural(warnings), effects, Plural(effects), host);
    return kExitStrict;
}

}  // namespace fxhost
