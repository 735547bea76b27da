// Frames per second of the default demo, headless, on each back-end: trace
// (the module's own cost: its host calls do nothing), gl without output, and gl
// with video export; and the module's share of a drawn frame.
//
//   fxbench [TIMELINE] [--video FILE.mp4]     (run from the repository)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "host/FontAtlas.h"
#include "host/GlBackend.h"
#include "host/GlContext.h"
#include "host/ModuleLoader.h"
#include "host/Player.h"
#include "host/TraceBackend.h"
#include "host/VideoPipe.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
    double seconds = 0;        // wall time of the frames
    double renderSeconds = 0;  // inside the effects' Render calls
    int frames = 0;
};

// `output` (may be null) receives every frame.
Result Measure(const fxhost::Timeline& timeline, const fxhost::EffectCatalog& catalog,
               fxhost::Backend& backend, fxhost::FrameOutput* output) {
    fxhost::Player player(timeline, catalog, backend);
    if (output != nullptr) player.AddOutput(*output);
    player.Start();
    Result result;
    result.frames = timeline.FrameCount();
    const auto begin = Clock::now();
    for (int i = 0; i < result.frames; ++i) player.Draw(i);
    result.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    result.renderSeconds = player.Run().RenderSeconds();
    player.Finish();
    return result;
}

void Report(const char* name, const Result& result, double moduleSecondsPerFrame) {
    const double perFrame = result.seconds / result.frames;
    std::printf("%-22s %5d frames %7.3f s %10.1f fps %8.3f ms/frame   module %7.2f us = %6.3f%% of a frame\n",
                name, result.frames, result.seconds, result.frames / result.seconds, perFrame * 1e3,
                moduleSecondsPerFrame * 1e6, 100.0 * moduleSecondsPerFrame / perFrame);
}

}  // namespace

int main(int argc, char** argv) {
    std::string timelinePath = "demo/demo.toml";
    std::string videoPath = "build/bench.mp4";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--video") == 0 && i + 1 < argc) videoPath = argv[++i];
        else timelinePath = argv[i];
    }
    try {
        fxhost::ModuleLoader module(fxhost::DefaultModulePath());
        const fxhost::EffectCatalog& catalog = module.Catalog();
        const fxhost::Timeline timeline = fxhost::ReadTimeline(timelinePath, catalog);
        std::printf("%s: %u x %u, %d frames at %g fps\n", timelinePath.c_str(), timeline.width,
                    timeline.height, timeline.FrameCount(), timeline.fps);

        // The module alone: the trace back-end with no output does next to
        // nothing, so the time inside Render is the effects' own work.
        fxhost::TraceBackend trace(timeline.width, timeline.height, nullptr);
        const Result alone = Measure(timeline, catalog, trace, nullptr);
        const double modulePerFrame = alone.renderSeconds / alone.frames;

        fxhost::GlContext context;
        std::printf("renderer: %s\n", context.Description().c_str());
        Report("trace (module alone)", alone, modulePerFrame);
        {
            fxhost::GlBackend gl(timeline.width, timeline.height, fxhost::DefaultFontPath());
            fxhost::FrameFunction finish([](const fxhost::DrawnFrame&) { glFinish(); }, false);
            Report("gl, no output", Measure(timeline, catalog, gl, &finish), modulePerFrame);
        }
        {
            fxhost::GlBackend gl(timeline.width, timeline.height, fxhost::DefaultFontPath());
            fxhost::VideoPipe video(videoPath, static_cast<int>(timeline.width),
                                    static_cast<int>(timeline.height), timeline.fps);
            fxhost::FrameFunction encode([&](const fxhost::DrawnFrame& frame) { video.Write(*frame.rgba); },
                                         true);
            const auto begin = Clock::now();
            Result withVideo = Measure(timeline, catalog, gl, &encode);
            video.Close();  // the encoder's tail belongs to the export
            withVideo.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
            Report("gl + video export", withVideo, modulePerFrame);
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fxbench: %s\n", error.what());
        return 1;
    }
}
