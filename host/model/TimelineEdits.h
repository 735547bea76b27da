// Writing values edited in the studio back into the timeline file: only the
// text of each changed value is replaced, so comments and layout stay.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ParameterRules.h"
#include "Track.h"

namespace fxhost {

// The parameter `key` of the [[effect]] with `id` now reads `text` (UTF-8).
struct ValueEdit {
    std::string id;
    std::string key;
    std::string text;
    ValueKind kind = ValueKind::Number;  // decides how it is written (TomlValue)
};

// `text` (the timeline file named `source`) with every edit applied. A value
// the file holds is replaced where it stands; a parameter it does not set is
// added as "key = value" on a line after its table's last value. The value is
// written as TomlValue says, so that the file is read again with this text.
// Throws TimelineError ("file:line: reason") when the text does not parse or
// names no such instance; object parameters (lists of ids) are refused.
// A new TStart, TEnd or Priority is written as the shortest number that reads
// back as the float the model holds, a time in beats (`{ beat = B }`) where
// the file gives it so and has a bpm.
// Each of `tracks` (may be empty) is written too: the `keys` list of the
// [[track]] with its target is replaced where it stands, one key a line (as
// KeysToml, at the file's bpm); a track the file lacks is added at its end.
std::string ApplyEdits(std::string_view text, const std::string& source, const std::vector<ValueEdit>& edits,
                       const std::vector<const Track*>& tracks = {});

// The keys of `track` as the list a [[track]] holds, numbers as the shortest
// text that reads back to the model's values (times as 32-bit floats). With
// `bpm` (> 0; 0: the file has none) a key given in beats stays in beats, as
// does one added to a track whose other keys all are, and its slopes are per
// beat. Slopes are written where they shape a segment (out_slope on a bezier
// key, in_slope after one).
std::string KeysToml(const Track& track, double bpm = 0);

}  // namespace fxhost
