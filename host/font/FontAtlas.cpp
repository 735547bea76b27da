/*
 * Rasterises the printable Windows-1252 characters of one TrueType face with FreeType, packs their
 * coverage bitmaps into one atlas 512 texels wide, and turns text into quads on that atlas. The
 * constructor does all of this once: it records each glyph's metrics and atlas position in
 * glyphs_, holds the bitmaps aside until the atlas height is known, then copies them into
 * coverage_. Layout, Advance and Paint only read that state, and all three get their glyphs from
 * GlyphOf, which supplies the '?' fallback. Paint draws Layout's quads straight into an RGBA
 * picture on the CPU.
 */
#include "FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "host/model/Text.h"

namespace fxhost {
namespace {

constexpr int kAtlasWidth = 512;  // texels; rows of glyphs are packed into it
constexpr int kPadding = 1;       // texels between glyphs, so filtering never bleeds

// unique_ptr uses these so the library and the face are released on every throw path in the
// constructor; the face is declared after the library, so it is destroyed first.
struct FreeTypeDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

}  // namespace

std::string DefaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

FontAtlas::FontAtlas(const std::string& fontPath, int pixelHeight) {
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) throw std::runtime_error("FreeType does not start");
    std::unique_ptr<FT_LibraryRec_, FreeTypeDeleter> library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), fontPath.c_str(), 0, &rawFace) != 0)
        throw std::runtime_error("cannot read the font " + fontPath);
    std::unique_ptr<FT_FaceRec_, FreeTypeDeleter> face(rawFace);
    if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(pixelHeight)) != 0)
        throw std::runtime_error("the font " + fontPath + " has no size " + std::to_string(pixelHeight));
    // FreeType size metrics are 26.6 fixed point, and shifting right by 6 drops the fraction: an
    // ascender of 832 becomes 13 pixels.
    ascender_ = static_cast<int>(face->size->metrics.ascender >> 6);
    lineHeight_ = static_cast<int>(face->size->metrics.height >> 6);

    // Render every printable character of the code page, then pack the
    // bitmaps row by row.
    std::vector<std::vector<unsigned char>> bitmaps(256);
    // Shelf packing: the pen starts one padding in, and each row is as tall as its tallest glyph.
    int penX = kPadding, penY = kPadding, rowHeight = 0;
    // Bytes 0 to 31 and 127 are control codes and get no glyph. Bytes that map to 0xFFFD,
    // characters the face lacks and glyphs that fail to render are skipped too; they stay not
    // present, and GlyphOf gives them '?'.
    for (int byte = 32; byte < 256; ++byte) {
        if (byte == 127) continue;
        const char32_t codePoint = Cp1252ToCodePoint(static_cast<unsigned char>(byte));
        if (codePoint == 0xFFFD || FT_Get_Char_Index(face.get(), codePoint) == 0) continue;
        if (FT_Load_Char(face.get(), codePoint, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        Glyph& glyph = glyphs_[static_cast<std::size_t>(byte)];
        glyph.present = true;
        glyph.width = static_cast<int>(slot->bitmap.width);
        glyph.height = static_cast<int>(slot->bitmap.rows);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        // advance.x is also 26.6 fixed point, but here the fraction is kept: 461 becomes 7.203125
        // pixels.
        glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
        // Starts a new row when the glyph and its trailing padding would pass the atlas width.
        // With the pen at 500 and a glyph 12 wide, 500 + 12 + 1 = 513 > 512, so the glyph goes to
        // x = 1 on a row below the tallest glyph of the current row plus padding.
        if (penX + glyph.width + kPadding > kAtlasWidth) {
            penX = kPadding;
            penY += rowHeight + kPadding;
            rowHeight = 0;
        }
        glyph.atlasX = penX;
        glyph.atlasY = penY;
        penX += glyph.width + kPadding;
        rowHeight = std::max(rowHeight, glyph.height);
        // The bitmap is copied out because the next FT_Load_Char reuses the slot's buffer. The
        // rows are repacked tightly, because a row of the slot's bitmap is pitch bytes apart
        // rather than width.
        auto& pixels = bitmaps[static_cast<std::size_t>(byte)];
        pixels.resize(static_cast<std::size_t>(glyph.width * glyph.height));
        for (int row = 0; row < glyph.height; ++row)
            for (int column = 0; column < glyph.width; ++column)
                pixels[static_cast<std::size_t>(row * glyph.width + column)] =
                    slot->bitmap.buffer[row * slot->bitmap.pitch + column];
    }
    atlasWidth_ = kAtlasWidth;
    // The height is known only after the last glyph: it is the last row's top, plus that row's
    // tallest glyph, plus the bottom padding.
    atlasHeight_ = penY + rowHeight + kPadding;
    std::vector<unsigned char>& atlas = coverage_;
    // Zero means no coverage, so the padding and the unused space stay transparent.
    atlas.assign(static_cast<std::size_t>(atlasWidth_ * atlasHeight_), 0);
    for (int byte = 0; byte < 256; ++byte) {
        const Glyph& glyph = glyphs_[static_cast<std::size_t>(byte)];
        if (!glyph.present) continue;
        const auto& pixels = bitmaps[static_cast<std::size_t>(byte)];
        for (int row = 0; row < glyph.height; ++row)
            std::copy_n(pixels.begin() + row * glyph.width, glyph.width,
                        atlas.begin() + (glyph.atlasY + row) * atlasWidth_ + glyph.atlasX);
    }
}

// A byte without a glyph is drawn as '?', except control bytes below 32. Those keep their empty
// entry, with zero size and zero advance, so they take no room.
const FontAtlas::Glyph& FontAtlas::GlyphOf(unsigned char byte) const {
    const Glyph& glyph = glyphs_[byte];
    return glyph.present || byte < 32 ? glyph : glyphs_['?'];
}

void FontAtlas::Layout(const std::string& text, float x, float y,
                       std::vector<GlyphQuad>& quads) const {
    // Whole pixels for the pen, so the coverage texels land on pixels 1:1.
    float penX = std::floor(x);
    // glyph.top is the bitmap's top measured up from the baseline, so a quad's top is the baseline
    // minus it.
    const float baseline = std::floor(y) + static_cast<float>(ascender_);
    const float inverseWidth = 1.0f / static_cast<float>(atlasWidth_);
    const float inverseHeight = 1.0f / static_cast<float>(atlasHeight_);
    for (const char c : text) {
        const Glyph& glyph = GlyphOf(static_cast<unsigned char>(c));
        // Glyphs with an empty bitmap, such as the space, make no quad but still move the pen.
        if (glyph.width > 0 && glyph.height > 0) {
            // Advances leave a fraction on the pen; rounding it keeps every quad on whole pixels.
            // A pen at 10.6 with a left offset of 1 gives a left edge of 12.
            const float left = std::floor(penX + 0.5f) + static_cast<float>(glyph.left);
            const float top = baseline - static_cast<float>(glyph.top);
            // u and v are texel edges divided by the atlas size: atlasX 24 with width 8 in a
            // 512-wide atlas gives u0 0.046875 and u1 0.0625.
            quads.push_back({left, top, left + static_cast<float>(glyph.width),
                             top + static_cast<float>(glyph.height),
                             static_cast<float>(glyph.atlasX) * inverseWidth,
                             static_cast<float>(glyph.atlasY) * inverseHeight,
                             static_cast<float>(glyph.atlasX + glyph.width) * inverseWidth,
                             static_cast<float>(glyph.atlasY + glyph.height) * inverseHeight});
        }
        penX += glyph.advance;
    }
}

// Sums the same advances Layout adds, without rounding, so it equals the pen's final offset from
// x.
float FontAtlas::Advance(const std::string& text) const {
    float width = 0;
    for (const char c : text) width += GlyphOf(static_cast<unsigned char>(c)).advance;
    return width;
}

void FontAtlas::Paint(const std::string& text, float x, float y, const std::array<std::uint8_t, 3>& colour,
                      std::vector<std::uint8_t>& rgba, int width, int height) const {
    std::vector<GlyphQuad> quads;
    Layout(text, x, y, quads);
    for (const GlyphQuad& quad : quads) {
        // Layout's quads map texels to pixels 1:1 from whole-pixel corners.
        const int left = static_cast<int>(quad.x0), top = static_cast<int>(quad.y0);
        // Turns u and v back into texel positions; lround absorbs the float error that Layout's
        // division left.
        const int atlasX = static_cast<int>(std::lround(quad.u0 * static_cast<float>(atlasWidth_)));
        const int atlasY = static_cast<int>(std::lround(quad.v0 * static_cast<float>(atlasHeight_)));
        const int w = static_cast<int>(quad.x1 - quad.x0), h = static_cast<int>(quad.y1 - quad.y0);
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column) {
                const int px = left + column, py = top + row;
                // Each pixel is clipped on its own, so text that is partly off the picture still
                // draws its visible part.
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                const unsigned a = coverage_[static_cast<std::size_t>((atlasY + row) * atlasWidth_ + atlasX + column)];
                std::uint8_t* out = &rgba[(static_cast<std::size_t>(py) * width + px) * 4];
                // Each channel becomes (out × (255 − a) + colour × a + 127) / 255, where the +127
                // rounds. With out 0, colour 255 and a 128, that is 32767 / 255 = 128. The alpha
                // byte out[3] is left as it was.
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<std::uint8_t>((out[c] * (255 - a) + colour[static_cast<std::size_t>(c)] * a + 127) / 255);
            }
    }
}

}  // namespace fxhost
