/*
 * Builds a contact sheet. The constructor picks the frame for each cell, sizes the tiles and the
 * sheet, and fills the sheet with dark grey. The run then asks Wants about each frame and passes
 * the wanted ones to Add, which box-filters the picture into every cell that holds that frame and
 * paints its label beneath. Write saves the pixels as PNG. Add reads `rgba` as a picture of the
 * constructor's width and height.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>

#include "PngFile.h"
#include "host/font/FontAtlas.h"
#include "host/model/Text.h"

namespace fxhost {

int SheetTileWidth(const SheetLayout& layout, int width) {
    // With no tile width set and a 1920-pixel picture, the tile is 320; a 200-pixel picture gives
    // 200.
    constexpr int kDefaultTileWidth = 320;  // pixels: text of a 640-pixel picture stays readable
    // Never wider than the picture: enlarging shows nothing more and costs memory.
    return std::min(layout.tileWidth > 0 ? layout.tileWidth : kDefaultTileWidth, width);
}

ContactSheet::ContactSheet(int first, int last, int width, int height, SheetLayout layout, const FontAtlas* font)
    : width_(width), height_(height), columns_(std::max(1, layout.columns)), font_(font) {
    const int columns = columns_;
    // Cells are never more than the frames in the range, and there is at least one.
    const int cells = std::max(1, std::min(layout.frames, last - first + 1));
    // Frames are spread evenly from first to last inclusive: for frames 0..99 and 12 cells, cell i
    // shows round(i × 99 / 11), so 0, 9, 18 … 99.
    for (int i = 0; i < cells; ++i)
        frames_.push_back(cells == 1 ? first
                                     : first + static_cast<int>(std::lround(
                                                   static_cast<double>(i) * (last - first) / (cells - 1))));
    const int usedRows = (cells + columns - 1) / columns;
    thumbWidth_ = SheetTileWidth(layout, width);
    // The picture's aspect is kept: 1920 × 1080 at a width of 320 gives 180, and the height is
    // never below 1.
    thumbHeight_ = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * thumbWidth_ / width)));
    labelHeight_ = font_ != nullptr ? font_->LineHeight() + 2 : 0;
    // Only as many columns as there are cells, so a sheet of two cells is two tiles wide.
    sheetWidth_ = kGap + std::min(cells, columns) * (thumbWidth_ + kGap);
    sheetHeight_ = kGap + usedRows * (thumbHeight_ + labelHeight_ + kGap);
    pixels_.assign(static_cast<std::size_t>(sheetWidth_) * sheetHeight_ * 4, 0);
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 40;  // dark grey frame around the cells
        pixels_[i + 3] = 255;
    }
}

bool ContactSheet::Wants(int index) const {
    return std::find(frames_.begin(), frames_.end(), index) != frames_.end();
}

void ContactSheet::Add(int index, float time, const std::vector<std::uint8_t>& rgba) {
    for (std::size_t cell = 0; cell < frames_.size(); ++cell) {
        if (frames_[cell] != index) continue;
        // Cells fill rows left to right: with 4 columns, cell 5 sits in column 1 of row 1.
        const int cellX = kGap + static_cast<int>(cell) % columns_ * (thumbWidth_ + kGap);
        const int cellY = kGap + static_cast<int>(cell) / columns_ * (thumbHeight_ + labelHeight_ + kGap);
        if (font_ != nullptr)
            font_->Paint(Printf("frame %d   %.2f s", index, static_cast<double>(time)), static_cast<float>(cellX + 2),
                         static_cast<float>(cellY + thumbHeight_ + 1), {220, 220, 220}, pixels_, sheetWidth_,
                         sheetHeight_);
        // Box filter: each thumbnail pixel averages the source pixels it covers.
        for (int y = 0; y < thumbHeight_; ++y) {
            // Source rows and columns for this thumbnail pixel. Shrinking 1920 to 320 covers 6
            // columns each, and the max keeps at least one row and column.
            const int y0 = y * height_ / thumbHeight_;
            const int y1 = std::max(y0 + 1, (y + 1) * height_ / thumbHeight_);
            for (int x = 0; x < thumbWidth_; ++x) {
                const int x0 = x * width_ / thumbWidth_;
                const int x1 = std::max(x0 + 1, (x + 1) * width_ / thumbWidth_);
                unsigned sum[3] = {};
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx)
                        for (int c = 0; c < 3; ++c)
                            sum[c] += rgba[(static_cast<std::size_t>(sy) * width_ + sx) * 4 + c];
                // Always at least 1. Alpha is not written, so it stays at the 255 the constructor
                // set.
                const auto count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
                std::uint8_t* out =
                    &pixels_[(static_cast<std::size_t>(cellY + y) * sheetWidth_ + cellX + x) * 4];
                for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(sum[c] / count);
            }
        }
    }
}

void ContactSheet::Write(const std::string& path) const {
    WritePng(path, pixels_, sheetWidth_, sheetHeight_);
}

}  // namespace fxhost
