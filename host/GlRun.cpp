#include "GlRun.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "ContactSheet.h"
#include "GlBackend.h"
#include "GlContext.h"
#include "PngFile.h"
#include "ProgressBar.h"
#include "Runner.h"
#include "Text.h"
#include "VideoPipe.h"

namespace fxhost {

int RunGl(const Timeline& timeline, const EffectCatalog& catalog, const PlayOptions& options) {
    const int width = static_cast<int>(timeline.width), height = static_cast<int>(timeline.height);
    if (!options.framesDir.empty()) std::filesystem::create_directories(options.framesDir);
    GlContext context;
    GlBackend backend(timeline.width, timeline.height, options.fontPath);
    std::unique_ptr<VideoPipe> video;
    if (!options.videoPath.empty()) {
        // The music plays on the timeline's time: at time t, its second t - musicOffset.
        const Soundtrack music{timeline.music, timeline.FrameTime(options.first) - timeline.musicOffset,
                               (options.end - options.first) / timeline.fps};
        video = std::make_unique<VideoPipe>(options.videoPath, width, height, timeline.fps,
                                            timeline.music.empty() ? nullptr : &music);
    }
    std::optional<ContactSheet> sheet;
    if (!options.sheetPath.empty()) sheet.emplace(options.first, options.end - 1, width, height);
    const bool wantsPicture = !options.framesDir.empty() || video || sheet || !options.framePath.empty();

    Runner runner(timeline, catalog, backend);
    runner.Start();
    ProgressBar progress(options.end - options.first, options.progress);
    std::vector<std::uint8_t> picture;
    for (int i = 0; i < options.end; ++i) {
        runner.RenderFrame(i);
        if (i < options.first) continue;
        if (wantsPicture) backend.ReadPicture(picture);
        if (!options.framesDir.empty())
            WritePng((std::filesystem::path(options.framesDir) / Printf("frame_%05d.png", i)).string(),
                     picture, width, height);
        if (!options.framePath.empty()) WritePng(options.framePath, picture, width, height);
        if (video) video->Write(picture);
        if (sheet && sheet->Wants(i)) sheet->Add(i, picture);
        progress.Update(i - options.first + 1);
    }
    runner.Finish();
    progress.Finish();
    backend.Messages().Flush();
    if (video) video->Close();
    if (sheet) sheet->Write(options.sheetPath);
    return backend.GlErrors() == 0 ? 0 : 3;
}

}  // namespace fxhost
