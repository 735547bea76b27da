/*
 * Owns OpenGL textures and their optional framebuffers, handing out 1-based handles that index
 * entries_. Load decodes a file with stb_image to RGBA, and Create makes a zero-filled buffer;
 * both go through Store, which uploads the pixels and appends an entry. Free deletes the GL
 * objects and blanks the entry but keeps its slot, so Find and LiveCount see it as free. Clear
 * frees everything and empties the vector. Every call needs the GL context current.
 */
#include "TextureStore.h"

#include <algorithm>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace fxhost {

TextureStore::~TextureStore() { Clear(); }

void TextureStore::Clear() {
    // Entry i has handle i + 1; entries already freed are skipped by Free's lookup.
    for (std::size_t i = 0; i < entries_.size(); ++i) Free(static_cast<std::uint32_t>(i + 1));
    entries_.clear();
}

std::size_t TextureStore::LiveCount() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                   [](const TextureEntry& entry) { return entry.texture != 0; }));
}

std::uint32_t TextureStore::Store(const unsigned char* rgba, int width, int height) {
    TextureEntry entry;
    entry.width = width;
    entry.height = height;
    glGenTextures(1, &entry.texture);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    // Rows upload in memory order, so stb_image's first row, the picture's top, lands at v = 0.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Handles are not reused: a stale handle never reaches a newer texture.
    entries_.push_back(entry);
    return static_cast<std::uint32_t>(entries_.size());
}

std::uint32_t TextureStore::Load(const std::string& fileName, std::string& error) {
    int width = 0, height = 0, channels = 0;
    // Asking for 4 channels makes stb_image expand grey, grey-alpha and RGB files to RGBA,
    // matching Store's GL_RGBA upload; channels receives the file's own count.
    unsigned char* pixels = stbi_load(fileName.c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        error = stbi_failure_reason() != nullptr ? stbi_failure_reason() : "unreadable";
        return 0;
    }
    // The size limit is checked only after decoding, so an oversized file is fully decoded before
    // it is refused.
    if (width > kMaxSide || height > kMaxSide) {
        stbi_image_free(pixels);
        error = "larger than " + std::to_string(kMaxSide) + " texels";
        return 0;
    }
    const std::uint32_t handle = Store(pixels, width, height);
    stbi_image_free(pixels);
    return handle;
}

std::uint32_t TextureStore::Create(int width, int height, std::string& error) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        error = "size " + std::to_string(width) + " x " + std::to_string(height) +
                " outside 1 to " + std::to_string(kMaxSide);
        return 0;
    }
    // Widened before multiplying; at 8192 x 8192 this is 268435456 bytes of zeros.
    const std::vector<unsigned char> zeros(static_cast<std::size_t>(width) * height * 4, 0);
    return Store(zeros.data(), width, height);
}

void TextureStore::Free(std::uint32_t handle) {
    TextureEntry* entry = Find(handle);
    if (entry == nullptr) return;
    glDeleteTextures(1, &entry->texture);
    // A framebuffer exists only after a copy into the texture. The entry reset that follows sets
    // texture to 0, marking the handle free.
    if (entry->framebuffer != 0) glDeleteFramebuffers(1, &entry->framebuffer);
    *entry = {};
}

TextureEntry* TextureStore::Find(std::uint32_t handle) {
    // 0 and handles past the end are rejected before indexing; a freed slot holds texture 0 and
    // yields null.
    if (handle == 0 || handle > entries_.size()) return nullptr;
    TextureEntry& entry = entries_[handle - 1];
    return entry.texture != 0 ? &entry : nullptr;
}

}  // namespace fxhost
