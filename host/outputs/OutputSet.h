// The files a run writes, made from one request: fxplay and fxbench build
// their outputs here, so that what is measured is what the main command does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/model/Timeline.h"
#include "host/run/FrameOutput.h"

namespace fxhost {

struct OutputRequest {
    int first = 0;            // first frame written (earlier ones are drawn, not written)
    int end = 0;              // one past the last frame drawn
    std::string framesDir;    // PNG per frame, FrameFileName(); empty: none
    std::string videoPath;    // a video with the timeline's music (VideoNameRefusal); empty: none
    std::string sheetPath;    // contact sheet PNG; empty: none
    int sheetColumns = 4;     // cells a row of the contact sheet
    int sheetTileWidth = 0;   // pixels, at most the frame width; 0: 320
    std::string framePath;    // the single frame of --frame; empty: none
    std::string fontPath;     // TrueType face for the sheet's labels
    bool progress = true;     // progress and the closing line on standard error
    bool force = false;       // the frames' folder may lose frame files of another run
};

// Checks every place before a frame is drawn (PNG and video names, folders
// writable, no stale frames unless `force`; throws std::runtime_error naming
// the option; the frames' folder is made first, so the other files may go into
// it) and makes the outputs in the order they are served: frames, the single
// frame, video, sheet, and the progress display last (silent without
// `progress`), so that its closing time covers the others' finishing. Every
// file is written whole or not at all (common/OutputFile.h).
std::vector<std::unique_ptr<FrameOutput>> MakeOutputs(const Timeline& timeline, const OutputRequest& request);

// What the outputs make otherwise than asked, one line each for the user: a
// video of odd width or height is padded to even.
std::vector<std::string> OutputNotes(const Timeline& timeline, const OutputRequest& request);

}  // namespace fxhost
