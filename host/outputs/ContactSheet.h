// A contact sheet: evenly spaced frames of a run, shrunk and laid out in a grid
// on one picture, in time order left to right, top to bottom, each labelled
// with its frame number and time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fxhost {

class FontAtlas;

struct SheetLayout {
    int columns = 4;
    int tileWidth = 0;  // pixels, at most the picture's width; 0: 320
    int frames = 12;    // at most; fewer when the run is shorter
};

// The width of a cell for pictures `width` pixels wide.
int SheetTileWidth(const SheetLayout& layout, int width);

class ContactSheet {
public:
    // Frames first..last (inclusive) of a run, pictures of width x height.
    // `font` (may be null: no labels) must outlive the sheet.
    ContactSheet(int first, int last, int width, int height, SheetLayout layout = {},
                 const FontAtlas* font = nullptr);

    // Whether frame `index` goes on the sheet.
    bool Wants(int index) const;
    // Shrinks the picture (RGBA, top row first) of frame `index`, at `time`
    // seconds, into its cell and labels it.
    void Add(int index, float time, const std::vector<std::uint8_t>& rgba);
    // Throws std::runtime_error when the file cannot be written.
    void Write(const std::string& path) const;

    int SheetWidth() const { return sheetWidth_; }
    int SheetHeight() const { return sheetHeight_; }
    int LabelHeight() const { return labelHeight_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

private:
    static constexpr int kGap = 4;  // pixels between and around cells

    std::vector<int> frames_;  // frame of each cell
    int width_, height_, columns_;
    int thumbWidth_, thumbHeight_;
    int labelHeight_;  // pixels under each thumbnail; 0 without a font
    int sheetWidth_, sheetHeight_;
    const FontAtlas* font_;
    std::vector<std::uint8_t> pixels_;  // RGBA
};

}  // namespace fxhost
