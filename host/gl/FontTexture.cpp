/*
 * Uploads a FontAtlas's coverage bytes once into a single-channel GL texture, and deletes the
 * texture when destroyed.
 */
#include "FontTexture.h"

namespace fxhost {

FontTexture::FontTexture(const FontAtlas& atlas) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Atlas rows are AtlasWidth() bytes with no row padding; alignment 1 lets GL read them
    // whatever the width. Afterwards it is reset to 4, GL's default, for later uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.AtlasWidth(), atlas.AtlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.Coverage().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Nearest sampling and clamping to the edge: the quads lie on whole texels, so neighbouring
    // glyphs never blend into each other.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

FontTexture::~FontTexture() {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
}

}  // namespace fxhost
