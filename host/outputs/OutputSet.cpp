/*
 * Turns one OutputRequest into the list of FrameOutputs a run feeds. MakeOutputs refuses bad names
 * first, then checks the folder and files, then builds each output. OutputNotes reports, without
 * throwing, where the video will differ from the frames.
 */
#include "OutputSet.h"

#include <stdexcept>

#include "OutputPlace.h"
#include "PictureOutputs.h"
#include "ProgressBar.h"
#include "common/OutputFile.h"
#include "host/model/Text.h"

namespace fxhost {
namespace {

// An empty refusal from PngNameRefusal or VideoNameRefusal means the name is accepted.
void CheckName(const std::string& option, const std::string& path, const std::string& refusal) {
    if (!refusal.empty()) throw std::runtime_error(option + " " + path + ": " + refusal);
}

}  // namespace

std::vector<std::unique_ptr<FrameOutput>> MakeOutputs(const Timeline& timeline, const OutputRequest& request) {
    const int width = static_cast<int>(timeline.width), height = static_cast<int>(timeline.height);
    // Names are checked before anything touches the disk, so a refused name never leaves a created
    // folder behind.
    if (!request.framePath.empty()) CheckName("-o", request.framePath, PngNameRefusal(request.framePath));
    if (!request.sheetPath.empty()) CheckName("--sheet", request.sheetPath, PngNameRefusal(request.sheetPath));
    if (!request.videoPath.empty()) CheckName("--video", request.videoPath, VideoNameRefusal(request.videoPath));
    std::vector<std::unique_ptr<FrameOutput>> outputs;
    // Made before the checks so that its elapsed time includes them, yet pushed last.
    auto progress = std::make_unique<ProgressBar>(request.end, request.progress);  // its clock starts now
    // The frames' folder comes first, made by its output: the other files may
    // go into it or beside it.
    if (!request.framesDir.empty()) {
        // ClearStaleFrames and the folder's creation in PngFramesOutput come only after this
        // passes. The file checks follow that creation, so a file placed inside the frames folder
        // finds its folder present.
        CheckWritableFolder(request.framesDir, "--frames");
        ClearStaleFrames(request.framesDir, request.first, request.end, request.force);
        outputs.push_back(std::make_unique<PngFramesOutput>(request.framesDir));
    }
    if (!request.framePath.empty()) CheckWritableFile(request.framePath, "-o");
    if (!request.videoPath.empty()) CheckWritableFile(request.videoPath, "--video");
    if (!request.sheetPath.empty()) CheckWritableFile(request.sheetPath, "--sheet");

    if (!request.framePath.empty()) outputs.push_back(std::make_unique<PngFileOutput>(request.framePath));
    // The video starts at frame `first`, so the music is read from FrameTime(first) - musicOffset,
    // for as long as the written frames last: 90 frames at 30 fps give 3 seconds. A negative start
    // makes SoundtrackArguments delay the music instead of seeking into it.
    if (!request.videoPath.empty()) {
        // The music plays on the timeline's time: at time t, its second t - musicOffset.
        const Soundtrack music{timeline.music, timeline.FrameTime(request.first) - timeline.musicOffset,
                               (request.end - request.first) / timeline.fps};
        // VideoPipe reads the soundtrack only while it is being constructed, so the local `music`
        // may end with this block; a timeline without music gives no soundtrack.
        outputs.push_back(std::make_unique<VideoOutput>(request.videoPath, width, height, timeline.fps,
                                                        timeline.music.empty() ? nullptr : &music));
    }
    // The sheet's range is inclusive, hence end - 1 as its last frame.
    if (!request.sheetPath.empty())
        outputs.push_back(std::make_unique<SheetOutput>(
            request.sheetPath, request.first, request.end - 1, width, height,
            SheetLayout{request.sheetColumns, request.sheetTileWidth}, request.fontPath));
    outputs.push_back(std::move(progress));
    return outputs;
}

std::vector<std::string> OutputNotes(const Timeline& timeline, const OutputRequest& request) {
    std::vector<std::string> notes;
    const int width = static_cast<int>(timeline.width), height = static_cast<int>(timeline.height);
    // VideoSize rounds each side up to even: 641x360 frames bring a note that the video is
    // 642x360.
    const auto [videoWidth, videoHeight] = VideoSize(width, height);
    if (!request.videoPath.empty() && (videoWidth != width || videoHeight != height))
        notes.push_back(Printf("--video %s: the frames are %dx%d; the video is %dx%d, padded with black on the "
                               "right and at the bottom (its colours need even sizes)",
                               request.videoPath.c_str(), width, height, videoWidth, videoHeight));
    return notes;
}

}  // namespace fxhost
