// The textures effects and shapes use, by handle (0 is "none"). Files are
// decoded with stb_image (TGA, PNG, JPEG, BMP); rows are stored top row first,
// so v = 0 is the top of the picture, as the module's coordinates expect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GlHeaders.h"

namespace fxhost {

struct TextureEntry {
    GLuint texture = 0;      // 0: handle free
    GLuint framebuffer = 0;  // made on the first copy into the texture
    int width = 0, height = 0;
};

class TextureStore {
public:
    // Largest side accepted for an empty texture, in texels.
    static constexpr int kMaxSide = 8192;

    TextureStore() = default;
    ~TextureStore();
    TextureStore(const TextureStore&) = delete;
    TextureStore& operator=(const TextureStore&) = delete;

    // Decodes `fileName` (relative to the working directory). Returns 0 and
    // sets `error` when the file cannot be read or decoded.
    std::uint32_t Load(const std::string& fileName, std::string& error);
    // An empty texture, transparent black. Returns 0 for a size outside 1..kMaxSide.
    std::uint32_t Create(int width, int height, std::string& error);
    // Frees the texture; unknown handles and 0 are ignored.
    void Free(std::uint32_t handle);
    // The entry of a live handle, or null.
    TextureEntry* Find(std::uint32_t handle);
    // Frees every texture; handles count from 1 again.
    void Clear();
    // Textures not freed.
    std::size_t LiveCount() const;

private:
    std::uint32_t Store(const unsigned char* rgba, int width, int height);
    std::vector<TextureEntry> entries_;  // handle h at index h - 1
};

}  // namespace fxhost
