// What a run of fxplay is asked to produce, and how it ends.
#pragma once

#include "host/outputs/OutputSet.h"

namespace fxhost {

struct PlayOptions : OutputRequest {
    bool strict = false;  // warnings and effects' messages fail the run (exit 4)
};

}  // namespace fxhost
