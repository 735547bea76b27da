// One run of a timeline on a back-end, frame by frame, each frame handed to the
// outputs that want it (picture files, a video, a contact sheet, a progress
// display, a window). The batch host plays a range of frames; a live host draws
// one frame at a time and reaches the run through GetRunner() for parameters and keys.
#pragma once

#include <cstdint>
#include <vector>

#include "Backend.h"
#include "FrameOutput.h"
#include "Runner.h"

namespace fxhost {

class Player {
public:
    // The player's runner keeps its own copy of the timeline; the catalog and
    // back-end must outlive the player.
    Player(const Timeline& timeline, const EffectCatalog& catalog, Backend& backend);

    // `output` is not owned and must outlive the player; outputs are served in
    // the order they were added.
    void AddOutput(FrameOutput& output);

    // Starts the run (Runner::Start; throws RunError).
    void Start();
    // Draws frame `index` and, when `shown`, hands it to the outputs.
    void Draw(int index, bool shown = true);
    // Passes frame `index` (Runner::PassFrame); the outputs see it as a frame
    // not shown.
    void Pass(int index);
    // Ends the run, then finishes every output (which may throw).
    void Finish();
    // Start, frames 0 to end - 1 (shown from `first` on, passed before
    // `firstDrawn`), Finish.
    void Play(int first, int end, int firstDrawn = 0);

    // The run, for live calls (parameters, held keys) and its figures.
    Runner& GetRunner() { return runner_; }

private:
    Backend& backend_;
    Runner runner_;
    std::vector<FrameOutput*> outputs_;
    std::vector<std::uint8_t> picture_;
};

}  // namespace fxhost
