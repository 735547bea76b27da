// Frames per second of the default demo, headless, on each back-end: trace
// (the module's own cost: its host calls do nothing), gl without output, and gl
// with video export; and the module's share of a drawn frame.
//
//   fxbench [TIMELINE] [--video FILE.mp4]     (run from the repository)
//
// Without --video the video goes to a temporary file, removed at the end.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include "host/FontAtlas.h"
#include "host/GlBackend.h"
#include "host/GlContext.h"
#include "host/ModuleLoader.h"
#include "host/Runner.h"
#include "host/TraceBackend.h"
#include "host/VideoPipe.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
    double seconds = 0;        // wall time of the frames
    double renderSeconds = 0;  // inside the effects' Render calls
    int frames = 0;
};

Result Measure(const fxhost::Timeline& timeline, const fxhost::EffectCatalog& catalog,
               fxhost::Backend& backend, const std::function<void()>& afterFrame) {
    fxhost::Runner runner(timeline, catalog, backend);
    runner.Start();
    Result result;
    result.frames = timeline.FrameCount();
    const auto begin = Clock::now();
    for (int i = 0; i < result.frames; ++i) {
        runner.RenderFrame(i);
        if (afterFrame) afterFrame();
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    result.renderSeconds = runner.RenderSeconds();
    runner.Finish();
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
    std::string videoPath;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--video") == 0 && i + 1 < argc) videoPath = argv[++i];
        else timelinePath = argv[i];
    }
    // A name of our own in the temporary folder: mkstemps creates the file, the
    // encoder then overwrites it.
    std::string temporaryVideo;
    if (videoPath.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "fxbench-XXXXXX.mp4").string();
        const int descriptor = mkstemps(pattern.data(), 4);
        if (descriptor < 0) {
            std::perror("fxbench: temporary video file");
            return 1;
        }
        close(descriptor);
        videoPath = temporaryVideo = pattern;
    }
    struct RemoveTemporary {
        const std::string& path;
        ~RemoveTemporary() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove(path, ignored);
        }
    } removeTemporary{temporaryVideo};
    try {
        fxhost::ModuleLoader module(fxhost::DefaultModulePath());
        const fxhost::EffectCatalog& catalog = module.Catalog();
        const fxhost::Timeline timeline = fxhost::ReadTimeline(timelinePath, catalog);
        std::printf("%s: %u x %u, %d frames at %g fps\n", timelinePath.c_str(), timeline.width,
                    timeline.height, timeline.FrameCount(), timeline.fps);

        // The module alone: the trace back-end with no output does next to
        // nothing, so the time inside Render is the effects' own work.
        fxhost::TraceBackend trace(timeline.width, timeline.height, nullptr);
        const Result alone = Measure(timeline, catalog, trace, {});
        const double modulePerFrame = alone.renderSeconds / alone.frames;

        fxhost::GlContext context;
        std::printf("renderer: %s\n", context.Description().c_str());
        Report("trace (module alone)", alone, modulePerFrame);
        {
            fxhost::GlBackend gl(timeline.width, timeline.height, fxhost::DefaultFontPath());
            Report("gl, no output", Measure(timeline, catalog, gl, [&] { glFinish(); }), modulePerFrame);
        }
        {
            fxhost::GlBackend gl(timeline.width, timeline.height, fxhost::DefaultFontPath());
            fxhost::VideoPipe video(videoPath, static_cast<int>(timeline.width),
                                    static_cast<int>(timeline.height), timeline.fps);
            std::vector<std::uint8_t> picture;
            const auto begin = Clock::now();
            Result withVideo = Measure(timeline, catalog, gl, [&] {
                gl.ReadPicture(picture);
                video.Write(picture);
            });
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
