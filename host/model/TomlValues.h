// TOML values as parameter text: the reader's conversion, shared with the
// writer (the studio's saver) so that what is written is read back the same. For the model and that writer only (it
// names the TOML library's types).
#pragma once

#include <optional>
#include <string>
#include <toml++/toml.h>

namespace fxhost {

// The parameter text of a plain TOML value: a string as it is, a boolean as
// "true" / "false", an integer in decimal, a finite float as "%.9g" (which
// "%f" scans back to the same 32-bit float). Nothing for a non-finite float,
// a table, an array or a date.
std::optional<std::string> PlainParameterText(const toml::node& node);

}  // namespace fxhost
