// The status file of --status: JSON that scripts and tests read. Written while
// the studio runs (when something changed, at most a few times a second) and
// when it ends ("running": false); always replaced whole, never half written.
//
//   running      false in the last write
//   frames       frames shown; frame, time: the one on screen (time in seconds)
//   faces        face count of every registered shape, in registration order
//   messages     the effects' messages, as the log prints them
//   errors       every reload refusal shown ("file:line: reason")
//   recordings   camera files written; screenshots: PNG files written
//   late         frames that reached the screen late while playing
//   textures, shapes   what the effects hold with the host now
//   reloads      runs restarted from a changed file; watched: the files that reload it
//   camera       the camera record of the last shape drawn (17 numbers), or null
//   moduleMs, frameMs   milliseconds of the last frame: inside the effects' Render
//                       calls (the drawing they ask of the host included), whole frame
//   frameMsMean  the whole frame's milliseconds, averaged over the frames played
//   sync         a sync editor followed: "connected", "waiting" or "off"; syncKeys:
//                the keys it holds; syncLog: the latest lines said about it
//                (connections, messages ignored); syncValues: {"ID:KEY": the live
//                instance's value} for every track asked of it
#pragma once

#include <string>

#include "Session.h"

namespace fxhost::studio {

struct FrameFigures {
    int late = 0;
    double frameMs = 0;      // drawing the module's frame and the window, last frame
    double frameMsMean = 0;  // the same, averaged over the frames played
    bool playing = false;
};

// The status as JSON text.
std::string StatusJson(const Session& session, const FrameFigures& figures, bool running);

// Writes `json` to `path` through a temporary file and a rename. False when it
// cannot.
bool WriteStatus(const std::string& path, const std::string& json);

}  // namespace fxhost::studio
