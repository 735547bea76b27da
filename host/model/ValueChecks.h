// The one checker of a timeline's values beyond what the reader refuses:
// values the module will read otherwise than written (a text on a number),
// and values that are probably not meant (a colour above 1, a near plane
// beyond the far one, a link to an instance of the wrong effect). They are
// warnings, never refusals: a value may be meant. fxplay prints them and
// --strict counts them; --set, the studio's edits and the tracks it keys get
// the same verdicts from the same calls.
#pragma once

#include <string>
#include <vector>

#include "host/model/EffectCatalog.h"
#include "host/model/Timeline.h"

namespace fxhost {

struct ValueWarning {
    std::string where;  // "file:line", "--set", or where an edit came from
    std::string text;   // e.g. "blur.Zoom = \"lots\" is not a number; it reads back as 50.000000"

    // "where: warning: text"
    std::string Line() const { return where + ": warning: " + text; }
};

// Warnings about `text` as the value of `key` of instance `id` of `effect`:
// its kind (what a new instance reads back) and its range. Without the place.
std::vector<std::string> CheckValue(const std::string& id, const EffectInfo& effect, const std::string& key,
                                    const std::string& text);

// Every warning a timeline gives, in file order of what they concern: each
// setting (CheckValue, placed at its line or "--set"), pairs of values
// (TIn after TOut, a near plane not before the far one), intervals wholly
// outside the timeline, links to instances of the wrong effect, track keys
// outside the timeline, track values of another kind than their parameter,
// and values set in a table that a track drives too (the track wins).
std::vector<ValueWarning> CheckTimeline(const Timeline& timeline, const EffectCatalog& catalog);

// " (did you mean 'Zoom'?)" when one of `names` is a likely typo of `name`
// (a small edit distance, or the same letters in another case); else empty.
std::string DidYouMean(const std::string& name, const std::vector<std::string>& names);
// The parameter names of `effect`, UTF-8, in table order, each once.
std::vector<std::string> ParameterNames(const EffectInfo& effect);
// The ids of the timeline's instances, in file order.
std::vector<std::string> InstanceIds(const Timeline& timeline);

}  // namespace fxhost
