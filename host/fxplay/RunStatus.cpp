#include "RunStatus.h"

#include <cstdio>

namespace fxhost {

int RunStatus(const Runner& runner, int messages, int glErrors, bool strict) {
    if (glErrors > 0) return kExitGlErrors;
    const int warnings = runner.Warnings(), reports = messages;
    if (!strict || warnings + reports == 0) return 0;
    std::fprintf(stderr, "fxplay: --strict: %d warning%s and %d message%s from effects\n", warnings,
                 warnings == 1 ? "" : "s", reports, reports == 1 ? "" : "s");
    return kExitStrict;
}

}  // namespace fxhost
