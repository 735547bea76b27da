#include "GlRun.h"

#include <memory>
#include <vector>

#include "GlBackend.h"
#include "GlContext.h"
#include "OutputPlace.h"
#include "PictureOutputs.h"
#include "Player.h"
#include "ProgressBar.h"
#include "RunStatus.h"

namespace fxhost {

int RunGl(const Timeline& timeline, const EffectCatalog& catalog, const PlayOptions& options) {
    const int width = static_cast<int>(timeline.width), height = static_cast<int>(timeline.height);
    // Where the files go is checked before anything is drawn. The frames'
    // folder comes first: the other files may go into it or beside it.
    if (!options.framesDir.empty()) {
        CheckWritableFolder(options.framesDir, "--frames");
        ClearStaleFrames(options.framesDir, options.first, options.end, options.force);
    }
    ProgressBar progress(options.end, options.progress);
    std::vector<std::unique_ptr<FrameOutput>> outputs;
    if (!options.framesDir.empty()) outputs.push_back(std::make_unique<PngFramesOutput>(options.framesDir));
    if (!options.framePath.empty()) CheckWritableFile(options.framePath, "-o");
    if (!options.videoPath.empty()) CheckWritableFile(options.videoPath, "--video");
    if (!options.sheetPath.empty()) CheckWritableFile(options.sheetPath, "--sheet");
    if (!options.framePath.empty()) outputs.push_back(std::make_unique<PngFileOutput>(options.framePath));
    if (!options.videoPath.empty()) {
        // The music plays on the timeline's time: at time t, its second t - musicOffset.
        const Soundtrack music{timeline.music, timeline.FrameTime(options.first) - timeline.musicOffset,
                               (options.end - options.first) / timeline.fps};
        outputs.push_back(std::make_unique<VideoOutput>(options.videoPath, width, height, timeline.fps,
                                                        timeline.music.empty() ? nullptr : &music));
    }
    if (!options.sheetPath.empty())
        outputs.push_back(std::make_unique<SheetOutput>(
            options.sheetPath, options.first, options.end - 1, width, height,
            SheetLayout{options.sheetColumns, options.sheetTileWidth}, options.fontPath));

    GlContext context;
    GlBackend backend(timeline.width, timeline.height, options.fontPath);
    Player player(timeline, catalog, backend);
    for (const auto& output : outputs) player.AddOutput(*output);
    // Last, so that its closing time covers the other outputs' finishing
    // (frames still being written, the video's end).
    player.AddOutput(progress);
    player.Play(options.first, options.end);
    backend.Messages().Flush();
    return RunStatus(player.Run(), backend.MessageCount(), backend.GlErrors(), options.strict);
}

}  // namespace fxhost
