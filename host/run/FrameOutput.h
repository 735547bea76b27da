// What a run hands its frames to: picture files, a video, a contact sheet, a
// progress display, a window. The Player serves the outputs in order.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace fxhost {

// A frame just drawn, as outputs receive it.
struct DrawnFrame {
    int index = 0;    // frame of the timeline
    float time = 0;   // seconds
    int width = 0;    // of the display, pixels
    int height = 0;
    // RGBA, top row first, width x height x 4; empty when no output asked for
    // the picture or the back-end draws none (trace).
    const std::vector<std::uint8_t>* rgba = nullptr;
};

class FrameOutput {
public:
    virtual ~FrameOutput() = default;
    // Before frame `index` is drawn; `shown` is false for frames drawn only so
    // that the later ones carry the state of a whole run.
    virtual void BeforeFrame(int /*index*/, bool /*shown*/) {}
    // Whether Frame needs the picture of frame `index` (reading it back costs).
    virtual bool WantsPicture(int /*index*/) const { return true; }
    // After each shown frame.
    virtual void Frame(const DrawnFrame& frame) = 0;
    // After the run's last frame: closes files. Throws when the output failed.
    virtual void Finish() {}
};

// Calls a function with each shown frame (benches, tests).
class FrameFunction : public FrameOutput {
public:
    FrameFunction(std::function<void(const DrawnFrame&)> function, bool wantsPicture)
        : function_(std::move(function)), wantsPicture_(wantsPicture) {}
    bool WantsPicture(int) const override { return wantsPicture_; }
    void Frame(const DrawnFrame& frame) override { function_(frame); }

private:
    std::function<void(const DrawnFrame&)> function_;
    bool wantsPicture_;
};

}  // namespace fxhost
