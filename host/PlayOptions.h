// What a run of fxplay is asked to produce.
#pragma once

#include <string>

namespace fxhost {

struct PlayOptions {
    int first = 0;            // first frame written (earlier ones are drawn, not written)
    int end = 0;              // one past the last frame drawn
    std::string framesDir;    // PNG per frame, frame_NNNNN.png; empty: none
    std::string videoPath;    // H.264 MP4; empty: none
    std::string sheetPath;    // contact sheet PNG; empty: none
    int sheetColumns = 4;     // cells a row of the contact sheet
    int sheetTileWidth = 0;   // pixels, at most the frame width; 0: 320
    std::string framePath;    // the single frame of --frame; empty: none
    std::string fontPath;     // TrueType face for text
    bool progress = true;     // progress on standard error
    bool force = false;       // --frames may remove frame files of another run
    bool strict = false;      // warnings and effects' messages fail the run (exit 4)
};

}  // namespace fxhost
