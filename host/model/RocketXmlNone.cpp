// ParseRocketFile where no XML library is built for the target (the Windows
// host): every file is refused, by name.
#include "RocketFile.h"

namespace fxhost {

RocketDocument ParseRocketFile(std::string_view, const std::string& source) {
    throw TimelineError(source + ":1: this build reads no sync editor files (it has no XML library)");
}

}  // namespace fxhost
