// Writing pictures as PNG files (stb_image_write).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fxhost {

// Writes an RGBA picture (top row first) as an RGB PNG, whole or not at all
// (WriteWholeFile). Throws std::runtime_error naming the file when it cannot
// be written.
void WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height);

}  // namespace fxhost
