// The shortest text of a number that its reader takes back as the very same
// number: for the files the host and the tools write (timelines, camera keys,
// a sync editor's XML).
#pragma once

#include <functional>
#include <string>

namespace fxcommon {

// std::to_chars' shortest text of `value`, as std::from_chars or strtof read
// it back to that float: "0.3", "16777216", "1e+20".
std::string ShortestText(float value);

// Numbers as TOML files are written: the shortest text that a reader taking
// every number as a double gives back as `value`, a bare TOML integer or
// float ("4.48", "16", "1e22", "2.5e-8"; the exponent form where an integer
// would need more than 15 digits, past what TOML's 64-bit integers hold).
// All need a finite value; -0 is written "-0".
//
// A 32-bit float held in a double: the text, read as a double and rounded to
// a float, gives that float (the float's own shortest text may not: read as a
// double first, it can round to the neighbouring float).
std::string ShortestFloatText(double value);
// A double: read as a double, it gives `value`.
std::string ShortestDoubleText(double value);
// For numbers a reader converts (beats to seconds, slopes per beat to per
// second): the shortest text whose number x makes `readsBack(x)` true, looked
// for around `estimate` (the number that should); ShortestDoubleText(estimate)
// when none does.
std::string ShortestTextReadingBack(double estimate, const std::function<bool(double)>& readsBack);

}  // namespace fxcommon
