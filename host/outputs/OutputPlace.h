// Checks, before a run draws anything, that the files it will write can be
// written, so that a failure names its real cause (a missing folder, a
// read-only place) instead of surfacing later as a failed encoder or write.
#pragma once

#include <string>

namespace fxhost {

// The name of frame `index`'s picture file in a frames folder: frame_NNNNN.png
// (five digits at least, more past 99999).
std::string FrameFileName(int index);

// Throws std::runtime_error "what PATH: cause" when PATH (a file to create or
// replace) cannot be written.
void CheckWritableFile(const std::string& path, const std::string& what);

// The same for a folder that is created when missing: throws when it exists as
// something else or cannot be written, or when its nearest existing parent
// cannot be written.
void CheckWritableFolder(const std::string& path, const std::string& what);

// Removes the frame_NNNNN.png files in `dir` outside frames first..end-1, so
// that the folder holds one run only; with `force` false, throws instead when
// there are any. Nothing happens when `dir` does not exist.
void ClearStaleFrames(const std::string& dir, int first, int end, bool force);

}  // namespace fxhost
