// What a run of fxplay is asked to produce, and how it ends.
#pragma once

#include "host/outputs/OutputSet.h"
#include "host/run/WarmUp.h"

namespace fxhost {

struct PlayOptions : OutputRequest {
    bool strict = false;  // warnings and effects' messages fail the run (exit 4)
    int warnings = 0;     // the timeline's (CheckTimeline), said before the run
    // Before `first`: frames drawn; the earlier ones are passed. Every frame
    // from `first` on is drawn.
    WarmUp warmup = WarmUp::All();

    int FirstDrawn(const Timeline& timeline) const { return warmup.FirstDrawn(first, timeline.fps); }
};

}  // namespace fxhost
