/*
 * Adapts the FrameOutput calls to the picture writers: each Frame hands the drawn RGBA buffer to a
 * PngWriterQueue, WritePng, a VideoPipe or a ContactSheet, and Finish waits for or writes what is
 * still pending.
 */
#include "PictureOutputs.h"

#include <algorithm>
#include <filesystem>

#include "OutputPlace.h"
#include "PngFile.h"
#include "host/model/Text.h"

namespace fxhost {

// Two pictures waiting per writer keep every writer busy.
PngFramesOutput::PngFramesOutput(std::string dir, int threads)
    : dir_(std::move(dir)), writers_(threads, 2 * threads) {
    // On failure this throws std::filesystem::filesystem_error, which is a std::runtime_error.
    std::filesystem::create_directories(dir_);
}

void PngFramesOutput::Frame(const DrawnFrame& frame) {
    // The queue copies the pixels, so the frame's buffer may be reused once this returns.
    writers_.Submit((std::filesystem::path(dir_) / FrameFileName(frame.index)).string(),
                    *frame.rgba, frame.width, frame.height);
}

void PngFramesOutput::Finish() { writers_.Finish(); }

void PngFileOutput::Frame(const DrawnFrame& frame) {
    // Written at once on the calling thread; every frame replaces the same file.
    WritePng(path_, *frame.rgba, frame.width, frame.height);
}

VideoOutput::VideoOutput(const std::string& path, int width, int height, double fps,
                         const Soundtrack* soundtrack)
    : pipe_(path, width, height, fps, soundtrack) {}

void VideoOutput::Frame(const DrawnFrame& frame) { pipe_.Write(*frame.rgba); }

void VideoOutput::Finish() { pipe_.Close(); }

namespace {

// Labels a twenty-third of a cell's width high: 13 pixels for a 320-pixel cell.
std::unique_ptr<FontAtlas> LabelFont(const std::string& fontPath, int width, const SheetLayout& layout) {
    if (fontPath.empty()) return nullptr;
    // The clamp keeps labels between 9 and 32 pixels for very small or very wide cells.
    return std::make_unique<FontAtlas>(fontPath, std::clamp(SheetTileWidth(layout, width) / 23, 9, 32));
}

}  // namespace

// font_ is declared before sheet_, so it is built first and sheet_ gets a pointer to a finished
// font; swapping the two members would break that.
SheetOutput::SheetOutput(std::string path, int first, int last, int width, int height, SheetLayout layout,
                         const std::string& fontPath)
    : path_(std::move(path)),
      font_(LabelFont(fontPath, width, layout)),
      sheet_(first, last, width, height, layout, font_.get()) {}

void SheetOutput::Frame(const DrawnFrame& frame) {
    // Frames the sheet does not want are skipped without copying.
    if (sheet_.Wants(frame.index)) sheet_.Add(frame.index, frame.time, *frame.rgba);
}

void SheetOutput::Finish() { sheet_.Write(path_); }

}  // namespace fxhost
