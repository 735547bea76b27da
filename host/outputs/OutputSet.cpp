#include "OutputSet.h"

#include "OutputPlace.h"
#include "PictureOutputs.h"
#include "ProgressBar.h"

namespace fxhost {

std::vector<std::unique_ptr<FrameOutput>> MakeOutputs(const Timeline& timeline, const OutputRequest& request) {
    const int width = static_cast<int>(timeline.width), height = static_cast<int>(timeline.height);
    std::vector<std::unique_ptr<FrameOutput>> outputs;
    auto progress = std::make_unique<ProgressBar>(request.end, request.progress);  // its clock starts now
    // The frames' folder comes first, made by its output: the other files may
    // go into it or beside it.
    if (!request.framesDir.empty()) {
        CheckWritableFolder(request.framesDir, "--frames");
        ClearStaleFrames(request.framesDir, request.first, request.end, request.force);
        outputs.push_back(std::make_unique<PngFramesOutput>(request.framesDir));
    }
    if (!request.framePath.empty()) CheckWritableFile(request.framePath, "-o");
    if (!request.videoPath.empty()) CheckWritableFile(request.videoPath, "--video");
    if (!request.sheetPath.empty()) CheckWritableFile(request.sheetPath, "--sheet");

    if (!request.framePath.empty()) outputs.push_back(std::make_unique<PngFileOutput>(request.framePath));
    if (!request.videoPath.empty()) {
        // The music plays on the timeline's time: at time t, its second t - musicOffset.
        const Soundtrack music{timeline.music, timeline.FrameTime(request.first) - timeline.musicOffset,
                               (request.end - request.first) / timeline.fps};
        outputs.push_back(std::make_unique<VideoOutput>(request.videoPath, width, height, timeline.fps,
                                                        timeline.music.empty() ? nullptr : &music));
    }
    if (!request.sheetPath.empty())
        outputs.push_back(std::make_unique<SheetOutput>(
            request.sheetPath, request.first, request.end - 1, width, height,
            SheetLayout{request.sheetColumns, request.sheetTileWidth}, request.fontPath));
    outputs.push_back(std::move(progress));
    return outputs;
}

}  // namespace fxhost
