// Progress of a run on standard error: a bar redrawn in place on a terminal,
// a plain line every tenth of the run otherwise (logs, CI).
#pragma once

#include <chrono>
#include <cstdio>

#include "FrameOutput.h"

namespace fxhost {

class ProgressBar : public FrameOutput {
public:
    // `total` frames; `enabled` false prints nothing at all.
    ProgressBar(int total, bool enabled, std::FILE* out = stderr);

    // `done` frames finished so far.
    void Update(int done);
    // The closing line: frames, seconds, frames per second.
    void Finish() override;

    // As an output: one frame more done per shown frame.
    bool WantsPicture(int) const override { return false; }
    void Frame(const DrawnFrame&) override { Update(done_ + 1); }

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
};

}  // namespace fxhost
