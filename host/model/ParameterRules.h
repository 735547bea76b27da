// What each parameter of an effect is to the host: the one place that says
// which keys link instances or belong to the host, what kind of value a key
// takes, when the effect reads it, and how its text is written into a
// timeline file. The reader, the runner, --set, the studio's document, panel
// and saver all ask here.
#pragma once

#include <string>

#include "host/model/EffectCatalog.h"
#include "host/model/Track.h"

namespace fxhost {

enum class ParameterRole {
    Value,      // text, handed over by SetParameter
    Placement,  // TStart, TEnd, Priority: the instance's interval and order, numbers fixed at start
    Link,       // the address of other instances, named by id (CamReader: one; Client: a list)
    HostOwned,  // SystemHandler (the host) and Camera (a CamReader's record): never set by a timeline
};

// Whether a key of `role` carries a text; the others carry addresses.
inline bool TakesText(ParameterRole role) { return role == ParameterRole::Value || role == ParameterRole::Placement; }

// The kind of a value as the module reads its text.
enum class ValueKind {
    Number,       // "%f": a 32-bit float
    WholeNumber,  // "%f", truncated toward zero to a 32-bit integer
    Truth,        // "true", "false", or "%d" (non-zero: true)
    Text,         // copied as it is
};

// The values of a number that are meant; others are accepted with a warning.
struct ExpectedRange {
    double low = 0, high = 0;
    bool lowIncluded = true, highIncluded = true;  // an infinite bound is never included
    const char* what = "";  // "a colour intensity", ...

    bool Contains(double value) const {
        return (lowIncluded ? value >= low : value > low) && (highIncluded ? value <= high : value < high);
    }
    // "from 0 to 1", "above 0", "between 0 and 180"
    std::string Phrase() const;
};

struct ParameterRule {
    ParameterRole role = ParameterRole::Value;
    ValueKind kind = ValueKind::Text;  // of Value and Placement keys
    bool readAtInit = false;           // read only at Init: a new value shows after a restart
    bool list = false;                 // a Link that takes several ids
    const ExpectedRange* expected = nullptr;  // of a number that has one
};

// The role a key has whatever the effect (UTF-8 key).
ParameterRole RoleOfKey(const std::string& key);

// The rule for `key` (UTF-8) of `effect`. The kind is what a new instance
// reads back (a number, true / false or a text; the module's whole numbers
// are known by name); a key the effect does not list is a text.
ParameterRule RuleOf(const EffectInfo& effect, const std::string& key);

// Whether the link `key` (CamReader, Client) may name an instance of
// `target`: a CamReader link names a CamReader; a Client receives the camera
// record, so it is an effect that takes a Camera.
bool LinkMayName(const std::string& key, const EffectInfo& target);
// What such a link names: "a CamReader", "an effect that takes a Camera".
std::string LinkTargetPhrase(const std::string& key);

// Why a track may not drive `key` of `effect`, as a phrase for a refusal;
// empty when it may: a Value that the effect reads again after Init (at
// Prepare or Render).
std::string WhyNotAnimatable(const EffectInfo& effect, const std::string& key);

// Whether the module reads the whole of `text` (blanks after it aside) as a
// value of `kind`. Every text is a Text.
bool TextFitsKind(ValueKind kind, const std::string& text);
// What a new instance of `effect` reads back for `key` (GetParameter before
// anything is set), UTF-8; empty when it answers nothing or has no such key.
std::string ReadBackOf(const EffectInfo& effect, const std::string& key);
// The kind a parameter shows by what it reads back (GetParameter): Truth for
// "true" / "false", Number for a number, else Text (also when nothing is
// answered).
ValueKind KindOfReadBack(const std::string& readBack);
// "a number", "a whole number", "true / false (or a number)", "a text".
const char* KindPhrase(ValueKind kind);
// The kind of track that drives a parameter of `kind`.
TrackKind TrackKindOf(ValueKind kind);

// `text` as the value of a key in a timeline file, such that the reader
// hands over exactly `text` again: bare (a TOML number or boolean) when the
// TOML library reads the bare form back as this very text, else a TOML
// string. Texts are always strings.
std::string TomlValue(ValueKind kind, const std::string& text);
// `text` as a TOML basic string, in quotes, escaped.
std::string TomlString(const std::string& text);

}  // namespace fxhost
