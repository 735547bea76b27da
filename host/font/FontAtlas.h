// The host's font: the Windows-1252 characters of one TrueType face,
// rasterised once by FreeType into an 8-bit coverage atlas, and the layout of
// a line of text into quads on it. CPU only: the GL back-end uploads the atlas
// (FontTexture), the contact sheet paints from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fxhost {

// One character on screen: pixel rectangle (y down) and its atlas rectangle
// (0..1, v down).
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

class FontAtlas {
public:
    // Throws std::runtime_error naming the file when the face cannot be read.
    FontAtlas(const std::string& fontPath, int pixelHeight);
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Appends the quads of `text` (Windows-1252) whose line box starts at the
    // pixel (x, y): x is the left edge of the first character, y the top of
    // the line. Characters the face lacks are drawn as '?'.
    void Layout(const std::string& text, float x, float y, std::vector<GlyphQuad>& quads) const;
    // Width in pixels of `text` as Layout places it.
    float Advance(const std::string& text) const;
    // Draws `text` as Layout places it into an RGBA picture (width x height,
    // top row first) in `colour` (R, G, B), blended by the glyphs' coverage;
    // what falls outside the picture is left out.
    void Paint(const std::string& text, float x, float y, const std::array<std::uint8_t, 3>& colour,
               std::vector<std::uint8_t>& rgba, int width, int height) const;

    int LineHeight() const { return lineHeight_; }
    // The atlas: AtlasWidth() x AtlasHeight() coverage bytes, top row first;
    // the quads' u, v address it.
    const std::vector<unsigned char>& Coverage() const { return coverage_; }
    int AtlasWidth() const { return atlasWidth_; }
    int AtlasHeight() const { return atlasHeight_; }

private:
    struct Glyph {
        bool present = false;
        int width = 0, height = 0;   // bitmap, pixels
        int left = 0, top = 0;       // bitmap offset from the pen and the baseline
        int atlasX = 0, atlasY = 0;  // bitmap position in the atlas
        float advance = 0;           // pixels
    };
    const Glyph& GlyphOf(unsigned char byte) const;

    std::array<Glyph, 256> glyphs_{};  // indexed by Windows-1252 byte
    int ascender_ = 0;
    int lineHeight_ = 0;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    std::vector<unsigned char> coverage_;  // the atlas, atlasWidth_ x atlasHeight_, top row first
};

// DejaVu Sans where Debian installs it.
std::string DefaultFontPath();

}  // namespace fxhost
