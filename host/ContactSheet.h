// A contact sheet: evenly spaced frames of a run, shrunk and laid out in a grid
// on one picture, in time order left to right, top to bottom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fxhost {

class ContactSheet {
public:
    // Frames first..last (inclusive) of a run, pictures of width x height.
    ContactSheet(int first, int last, int width, int height, int columns = 4, int rows = 3);

    // Whether frame `index` goes on the sheet.
    bool Wants(int index) const;
    // Shrinks the picture (RGBA, top row first) into its cell.
    void Add(int index, const std::vector<std::uint8_t>& rgba);
    // Throws std::runtime_error when the file cannot be written.
    void Write(const std::string& path) const;

    int SheetWidth() const { return sheetWidth_; }
    int SheetHeight() const { return sheetHeight_; }

private:
    static constexpr int kGap = 4;           // pixels between and around cells
    static constexpr int kThumbWidth = 160;  // pixels

    std::vector<int> frames_;  // frame of each cell
    int width_, height_, columns_;
    int thumbWidth_, thumbHeight_;
    int sheetWidth_, sheetHeight_;
    std::vector<std::uint8_t> pixels_;  // RGBA
};

}  // namespace fxhost
