// Progress of a run on standard error: a bar redrawn in place on a terminal,
// a plain line every tenth of the run otherwise (logs, CI).
#pragma once

#include <chrono>
#include <cstdio>

#include "host/run/FrameOutput.h"

namespace fxhost {

class ProgressBar : public FrameOutput {
public:
    // `total` frames to draw (written or not); `enabled` false prints nothing at all.
    ProgressBar(int total, bool enabled, std::FILE* out = stderr);

    // `done` frames finished so far.
    void Update(int done);
    // The closing line: frames drawn (and written), seconds, frames per second.
    void Finish() override;

    // As an output: every frame drawn counts, shown or not (a --frame run
    // draws all the frames before its one). A frame that is not shown is
    // done when the next one begins.
    bool WantsPicture(int) const override { return false; }
    void BeforeFrame(int, bool) override {
        if (started_) Update(done_ + 1);
        started_ = true;
    }
    void Frame(const DrawnFrame&) override {
        ++written_;
        started_ = false;
        Update(done_ + 1);
    }

private:
    using Clock = std::chrono::steady_clock;
    int total_;
    bool enabled_;
    bool terminal_;
    std::FILE* out_;
    Clock::time_point start_;
    Clock::time_point lastDraw_;
    int lastTenth_ = -1;
    int done_ = 0;
    int written_ = 0;
    bool started_ = false;  // a frame is being drawn and not yet counted
};

}  // namespace fxhost
