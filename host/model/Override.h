// "ID.KEY=VALUE": a value given from outside the file (fxplay's --set, the
// studio's --edit), split in one place and applied to a read timeline.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/model/EffectCatalog.h"
#include "host/model/Timeline.h"

namespace fxhost {

struct Assignment {
    ParameterName name;
    std::string value;  // UTF-8, everything after the first '='
};
// Nothing unless the text is ID.KEY=VALUE with a dot before the '='.
std::optional<Assignment> ParseAssignment(std::string_view text);

// Applies "ID.KEY=VALUE" to a read timeline (fxplay's --set): sets or
// replaces that parameter; a track of it is dropped, and the returned text
// says so ("--set ...: replaces the track of ID.KEY (file:line)"); empty
// otherwise. Numbers, booleans and texts are taken as text; for a link VALUE
// is a comma-separated list of ids. Throws TimelineError ("--set ...: reason")
// for a malformed assignment, an unknown id or key, a key the host owns and
// an interval value that does not take.
std::string ApplyOverride(Timeline& timeline, const std::string& assignment, const EffectCatalog& catalog);

}  // namespace fxhost
