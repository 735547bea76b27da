#include "PngFile.h"

#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace fxhost {

void WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height) {
    // Fast over small: frames are written at the rate they are drawn.
    stbi_write_png_compression_level = 2;
    // The picture's alpha is always opaque; RGB files are a quarter smaller.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
        rgb[j] = rgba[i];
        rgb[j + 1] = rgba[i + 1];
        rgb[j + 2] = rgba[i + 2];
    }
    if (stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) == 0)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace fxhost
