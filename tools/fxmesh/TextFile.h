// Reading other people's text files (OBJ, MTL) whole, for line readers that
// take UTF-8 or ASCII only.
#pragma once

#include <string>
#include <string_view>

namespace fx::tools {

// Why `bytes` (a whole file) is not UTF-8 or ASCII text: "is UTF-16; save it
// as UTF-8 or ASCII" (by its byte-order mark, or by the NULs that ASCII
// characters get in UTF-16), the same for UTF-32, or "holds NUL bytes: it is
// not a text file"; empty when it is text.
std::string TextEncodingFault(std::string_view bytes);

// Reads `path` whole into `text`, without a leading UTF-8 byte-order mark
// (which would hide the first line's keyword). False with `error` set to
// "PATH: reason" when it cannot be opened or read, or is not text
// (TextEncodingFault).
bool ReadTextFile(const std::string& path, std::string& text, std::string& error);

}  // namespace fx::tools
