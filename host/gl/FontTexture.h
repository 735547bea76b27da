// The host's font atlas as a GL texture: one red channel of coverage, sampled
// nearest (the quads are laid out on whole texels).
#pragma once

#include "host/font/FontAtlas.h"
#include "host/gl/GlHeaders.h"

namespace fxhost {

class FontTexture {
public:
    // Needs a current GL context; uploads the atlas once.
    explicit FontTexture(const FontAtlas& atlas);
    ~FontTexture();
    FontTexture(const FontTexture&) = delete;
    FontTexture& operator=(const FontTexture&) = delete;

    GLuint Id() const { return texture_; }

private:
    GLuint texture_ = 0;
};

}  // namespace fxhost
