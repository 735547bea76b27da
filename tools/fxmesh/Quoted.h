// A value as messages show it: between single quotes.
#pragma once

#include <string>
#include <string_view>

namespace fx::tools {

inline std::string Quoted(std::string_view text) {
    // Built piece by piece: GCC 12 warns falsely on "'" + std::string(text).
    std::string quoted(1, '\'');
    quoted.append(text);
    quoted.push_back('\'');
    return quoted;
}

}  // namespace fx::tools
