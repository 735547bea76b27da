// Checks an OBJ file and its MTL libraries line by line before they are
// imported, for what the OBJ reader would pass over silently or read wrong.
#pragma once

#include <optional>
#include <string>

namespace fx::tools {

class TextFiles;

// "FILE:LINE: reason" (or "FILE: reason") for the first of: an OBJ or MTL that
// is not UTF-8 or ASCII text (TextEncodingFault), a material library that does
// not exist (looked for beside the OBJ), a value of a vertex, texture
// coordinate, normal or numeric MTL line that is not a number (a leading '+'
// is allowed), a face corner that is not v, v/t, v//n or v/t/n, an index 0,
// a relative index reaching before the first element, a usemtl name with
// spaces (the reader takes its first word), an MTL blend or source name that
// the module does not know; then a face index past the file's last element
// (at the line of the largest). nullopt when there is none or the OBJ cannot
// be opened (the import says so).
std::optional<std::string> CheckObjSources(const std::string& objPath);
// The same, reading the files through `files`, which keeps them for the import.
std::optional<std::string> CheckObjSources(const std::string& objPath, TextFiles& files);

}  // namespace fx::tools
