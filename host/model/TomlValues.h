// TOML values as parameter text, and numbers as TOML text: the reader's
// conversion, shared with the writer (the studio's saver) so that what is
// written is read back the same. For the model and that writer only (it
// names the TOML library's types).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <toml++/toml.h>

namespace fxhost {

// The parameter text of a plain TOML value: a string as it is, a boolean as
// "true" / "false", an integer in decimal, a finite float as "%.9g" (which
// "%f" scans back to the same 32-bit float). Nothing for a non-finite float,
// a table, an array or a date.
std::optional<std::string> PlainParameterText(const toml::node& node);

// Numbers as a timeline file writes them: the shortest text that the reader
// takes back as the very value the model holds, a bare TOML integer or float
// ("4.48", "16", "1e22", "2.5e-8"; the exponent form where an integer would
// need more than 15 digits). All need a finite value.
//
// A 32-bit float held in a double (key times, TStart, TEnd, Priority): the
// text, read as a double and rounded to a float, gives that float.
std::string ShortestFloatText(double value);
// A double (values, beats, slopes): read as a double, it gives `value`.
std::string ShortestDoubleText(double value);
// For numbers the reader converts (beats to seconds, slopes per beat to per
// second): the shortest text whose number x makes `readsBack(x)` true, looked
// for around `estimate` (the number that should); ShortestDoubleText(estimate)
// when none does.
std::string ShortestTextReadingBack(double estimate, const std::function<bool(double)>& readsBack);

}  // namespace fxhost
