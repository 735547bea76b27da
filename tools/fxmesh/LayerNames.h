// The blend and colour-source names that the module's mesh build knows
// (compared exactly, case included); anything else keeps the previous
// material's mode.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace fx::tools {

inline constexpr std::array<std::string_view, 3> kBlendNames = {"Normal", "Add", "Alpha"};
inline constexpr std::array<std::string_view, 2> kSourceNames = {"Unit", "Diffuse"};

template <std::size_t N>
bool IsOneOf(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace fx::tools
