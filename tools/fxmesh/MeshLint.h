// Lints a mesh file beyond what the reader refuses: values the reader accepts
// but surely not as meant.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "meshfile/MeshFile.h"

namespace fx::tools {

struct LintWarning {
    std::uint32_t line = 0;  // 1-based
    std::string message;
};

// Loads `bytes` into `file` (freshly constructed) as MeshFile does and
// returns, in line order, a warning for each of: a number that does not scan
// as one (read as 0) or has text after it, a non-finite number, a flag other
// than TRUE or FALSE, a face material past the material count, a blend or
// source name the module does not know, a texture file that does not exist
// relative to the working directory. False from `loaded` when the reader
// refuses the file (file.Error() says why).
std::vector<LintWarning> LintMeshFile(std::string_view bytes, MeshFile& file, bool& loaded);

}  // namespace fx::tools
