// The outputs that keep pictures of a run: PNG files, a video, a contact sheet.
#pragma once

#include <memory>
#include <string>

#include "ContactSheet.h"
#include "PngWriterQueue.h"
#include "VideoPipe.h"
#include "host/font/FontAtlas.h"
#include "host/run/FrameOutput.h"

namespace fxhost {

// Every shown frame as DIR/frame_NNNNN.png (N the frame of the timeline),
// written on background threads.
class PngFramesOutput : public FrameOutput {
public:
    // Creates the folder; throws std::runtime_error when it cannot.
    explicit PngFramesOutput(std::string dir, int threads = PngWriterQueue::DefaultThreads());
    void Frame(const DrawnFrame& frame) override;
    // Waits for the last files.
    void Finish() override;

private:
    std::string dir_;
    PngWriterQueue writers_;
};

// Each shown frame written to one PNG file (the last one stays).
class PngFileOutput : public FrameOutput {
public:
    explicit PngFileOutput(std::string path) : path_(std::move(path)) {}
    void Frame(const DrawnFrame& frame) override;

private:
    std::string path_;
};

// A video of the shown frames (VideoPipe), with a soundtrack when given.
class VideoOutput : public FrameOutput {
public:
    // Starts the encoder; throws std::runtime_error when it cannot, when `path`
    // names no video format that is written, or when the soundtrack (may be
    // null) holds no audio that ffmpeg reads.
    VideoOutput(const std::string& path, int width, int height, double fps,
                const Soundtrack* soundtrack = nullptr);
    void Frame(const DrawnFrame& frame) override;
    void Finish() override;

private:
    VideoPipe pipe_;
};

// A contact sheet of frames first..last (inclusive), written at Finish.
class SheetOutput : public FrameOutput {
public:
    // Labels in the TrueType face at `fontPath`; none when it is empty.
    // Throws std::runtime_error when the face cannot be read.
    SheetOutput(std::string path, int first, int last, int width, int height, SheetLayout layout = {},
                const std::string& fontPath = "");
    bool WantsPicture(int index) const override { return sheet_.Wants(index); }
    void Frame(const DrawnFrame& frame) override;
    void Finish() override;

private:
    std::string path_;
    std::unique_ptr<FontAtlas> font_;
    ContactSheet sheet_;
};

}  // namespace fxhost
