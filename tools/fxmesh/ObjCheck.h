// Checks an OBJ file and its MTL libraries line by line before they are
// imported, for what the OBJ reader would pass over silently.
#pragma once

#include <optional>
#include <string>

namespace fx::tools {

// "FILE:LINE: reason" for the first of: a material library that does not exist
// (looked for beside the OBJ), a value of a vertex, texture coordinate, normal,
// face or numeric MTL line that is not a number, an MTL blend or source name
// that the module does not know. nullopt when there is none or the OBJ cannot
// be opened (the import says so).
std::optional<std::string> CheckObjSources(const std::string& objPath);

}  // namespace fx::tools
