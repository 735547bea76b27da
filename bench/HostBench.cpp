// Frames per second of the default demo, headless, on each back-end: trace
// (the module's own cost: its host calls do nothing), gl without output, gl
// with video export, gl with PNG frames, and gl with the main command's
// outputs (frames, video, contact sheet); and the module's share of a drawn
// frame. Then frames passed per second, and seeks into long timelines. Then the cost of tracks: trace with 100 more tracks that hold their
// values, and that change every frame, against the same instances without
// tracks.
//
//   fxbench [TIMELINE] [--video FILE.mp4] [--trace-only]    (run from the repository)
//
// Outputs go to a scratch folder in the temporary directory, removed at the
// end; --video names a video file to keep instead.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/font/FontAtlas.h"
#include "host/gl/GlBackend.h"
#include "host/gl/GlContext.h"
#include "host/outputs/OutputSet.h"
#include "host/outputs/PictureOutputs.h"
#include "host/run/ModuleLoader.h"
#include "host/run/Player.h"
#include "host/run/WarmUp.h"
#include "host/trace/TraceBackend.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
    double seconds = 0;        // wall time of the frames
    double renderSeconds = 0;  // inside the effects' Render calls
    int frames = 0;
};

// `outputs` receive every frame; with `timeFinish` the time runs until they
// have finished too (the last files written, the encoder done).
Result MeasureOutputs(const fxhost::Timeline& timeline, const fxhost::EffectCatalog& catalog,
                      fxhost::Backend& backend, const std::vector<fxhost::FrameOutput*>& outputs,
                      bool timeFinish) {
    fxhost::Player player(timeline, catalog, backend);
    for (fxhost::FrameOutput* output : outputs) player.AddOutput(*output);
    player.Start();
    Result result;
    result.frames = timeline.FrameCount();
    const auto begin = Clock::now();
    for (int i = 0; i < result.frames; ++i) player.Draw(i);
    if (timeFinish) player.Finish();
    result.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    result.renderSeconds = player.GetRunner().RenderSeconds();
    if (!timeFinish) player.Finish();
    return result;
}

// `output` (may be null) receives every frame.
Result Measure(const fxhost::Timeline& timeline, const fxhost::EffectCatalog& catalog,
               fxhost::Backend& backend, fxhost::FrameOutput* output) {
    return MeasureOutputs(timeline, catalog, backend,
                          output != nullptr ? std::vector{output} : std::vector<fxhost::FrameOutput*>{}, false);
}

void Report(const char* name, const Result& result, double moduleSecondsPerFrame) {
    const double perFrame = result.seconds / result.frames;
    std::printf("%-28s %5d frames %7.3f s %10.1f fps %8.3f ms/frame   module %7.2f us = %6.3f%% of a frame\n",
                name, result.frames, result.seconds, result.frames / result.seconds, perFrame * 1e3,
                moduleSecondsPerFrame * 1e6, 100.0 * moduleSecondsPerFrame / perFrame);
}

// A new folder in the temporary directory, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string path = (std::filesystem::temp_directory_path() / "fxbench_XXXXXX").string();
        if (mkdtemp(path.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
        path_ = path;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The outputs of the README's main command, into `dir`: PNG frames alone,
// then frames, video and contact sheet.
void MeasureFileOutputs(const fxhost::Timeline& timeline, const fxhost::EffectCatalog& catalog,
                        const std::filesystem::path& dir, double modulePerFrame) {
    {
        fxhost::GlBackend gl(timeline.width, timeline.height, fxhost::DefaultFontPath());
        fxhost::PngFramesOutput frames((dir / "frames").string());
        Report("gl + frames", MeasureOutputs(timeline, catalog, gl, {&frames}, true), modulePerFrame);
    }
    // As fxplay makes them for the main command: the video with its music, the
    // sheet with its labels.
    fxhost::GlBackend gl(timeline.width, timeline.height, fxhost::DefaultFontPath());
    fxhost::OutputRequest request;
    request.end = timeline.FrameCount();
    request.framesDir = (dir / "frames").string();
    request.videoPath = (dir / "demo.mp4").string();
    request.sheetPath = (dir / "sheet.png").string();
    request.fontPath = fxhost::DefaultFontPath();
    request.progress = false;
    request.force = true;  // the frames row before wrote the same folder
    const auto outputs = fxhost::MakeOutputs(timeline, request);
    std::vector<fxhost::FrameOutput*> served;
    for (const auto& output : outputs) served.push_back(output.get());
    Report("gl + frames + video + sheet", MeasureOutputs(timeline, catalog, gl, served, true), modulePerFrame);
}

// A seek as the studio makes one: a new run on a used back-end, the frames
// before the warm-up passed, the warm-up and the wanted frame drawn, the
// picture finished. Seconds from the new run to the picture.
double SeekSeconds(const fxhost::Timeline& timeline, const fxhost::EffectCatalog& catalog, fxhost::GlBackend& gl,
                   int frame, const fxhost::WarmUp& warmup) {
    const auto begin = Clock::now();
    fxhost::Player player(timeline, catalog, gl);
    player.Start();
    const int firstDrawn = warmup.FirstDrawn(frame, timeline.fps);
    for (int i = 0; i < frame; ++i) {
        if (i < firstDrawn) player.Pass(i);
        else player.Draw(i, false);
    }
    player.Draw(frame, false);
    glFinish();
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    player.Finish();
    gl.ReleaseRunResources();
    return seconds;
}

// The timeline file at `path` read with its [timeline] `end` and `fps` lines
// replaced: the instances that end with the timeline last as long.
fxhost::Timeline Stretched(const std::string& path, const fxhost::EffectCatalog& catalog, double end, double fps) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto replaceLine = [&](const std::string& key, double value) {
        const std::size_t at = text.find("\n" + key + " = ");
        if (at == std::string::npos) throw std::runtime_error(path + ": no '" + key + " =' line to stretch");
        const std::size_t lineEnd = text.find('\n', at + 1);
        text.replace(at + 1, lineEnd - at - 1, key + " = " + std::to_string(value));
    };
    replaceLine("end", end);
    replaceLine("fps", fps);
    return fxhost::ParseTimeline(text, path, catalog);
}

// Passing against drawing, and seeks into long timelines: the demo stretched
// to five minutes, and to ten minutes at 60 fps.
void MeasureSeeks(const std::string& path, const fxhost::Timeline& timeline, const fxhost::EffectCatalog& catalog,
                  double modulePerFrame) {
    const fxhost::Timeline fiveMinutes = Stretched(path, catalog, timeline.start + 300, timeline.fps);
    const fxhost::Timeline tenMinutes = Stretched(path, catalog, timeline.start + 600, 60);
    fxhost::GlBackend gl(timeline.width, timeline.height, fxhost::DefaultFontPath());
    {
        fxhost::Player player(fiveMinutes, catalog, gl);
        player.Start();
        Result result;
        result.frames = fiveMinutes.FrameCount();
        const auto begin = Clock::now();
        for (int i = 0; i < result.frames; ++i) player.Pass(i);
        glFinish();
        result.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        result.renderSeconds = player.GetRunner().RenderSeconds();
        player.Finish();
        gl.ReleaseRunResources();
        Report("gl, pass, 5-min demo", result, modulePerFrame);
    }
    struct Row {
        const char* name;
        const fxhost::Timeline* timeline;
        double time;
        fxhost::WarmUp warmup;
    };
    const Row rows[] = {
        {"5-min demo, seek to 1 s", &fiveMinutes, 1, {}},
        {"5-min demo, seek to 60 s", &fiveMinutes, 60, {}},
        {"5-min demo, seek to 290 s", &fiveMinutes, 290, {}},
        {"5-min demo, seek to the end", &fiveMinutes, 300, {}},
        {"10 min at 60 fps, seek to 1 s", &tenMinutes, 1, {}},
        {"10 min at 60 fps, seek to the end", &tenMinutes, 600, {}},
        {"5-min demo, to 60 s, all drawn", &fiveMinutes, 60, fxhost::WarmUp::All()},
    };
    std::printf("seeks as the studio makes them (warm-up %g s unless all drawn), fastest of 3:\n",
                fxhost::WarmUp::kDefaultSeconds);
    double first = 0;
    for (const Row& row : rows) {
        const int frame = std::min(row.timeline->FrameAt(row.time), row.timeline->FrameCount() - 1);
        double best = 0;
        for (int run = 0; run < 3; ++run) {
            const double seconds = SeekSeconds(*row.timeline, catalog, gl, frame, row.warmup);
            if (run == 0 || seconds < best) best = seconds;
        }
        if (first == 0) first = best;
        std::printf("%-36s frame %6d %8.3f s   %5.2f x the first row\n", row.name, frame, best, best / first);
    }
}

// The demo drawn by OpenGL, without output, with video export (to
// `videoPath`, or into the scratch folder when it is empty) and with the file
// outputs.
void MeasureGl(const std::string& path, const fxhost::Timeline& timeline, const fxhost::EffectCatalog& catalog,
               const std::string& videoPath, double modulePerFrame) {
    const ScratchFolder scratch;
    fxhost::GlContext context;
    std::printf("renderer: %s\n", context.Description().c_str());
    {
        fxhost::GlBackend gl(timeline.width, timeline.height, fxhost::DefaultFontPath());
        fxhost::FrameFunction finish([](const fxhost::DrawnFrame&) { glFinish(); }, false);
        Report("gl, no output", Measure(timeline, catalog, gl, &finish), modulePerFrame);
    }
    {
        // The encoder's tail belongs to the export: timed to the end of Finish.
        fxhost::GlBackend gl(timeline.width, timeline.height, fxhost::DefaultFontPath());
        fxhost::VideoOutput video(videoPath.empty() ? (scratch.Path() / "bench.mp4").string() : videoPath,
                                  static_cast<int>(timeline.width), static_cast<int>(timeline.height), timeline.fps);
        Report("gl + video export", MeasureOutputs(timeline, catalog, gl, {&video}, true), modulePerFrame);
    }
    MeasureFileOutputs(timeline, catalog, scratch.Path(), modulePerFrame);
    MeasureSeeks(path, timeline, catalog, modulePerFrame);
}

// `base` with enough silent Clear instances (no buffer cleared) for `count`
// tracks on their colours; with `tracks`, the tracks too: linear over the
// whole run when `changing` (a new value every frame), else held (one key).
fxhost::Timeline WithTrackedClears(fxhost::Timeline timeline, int count, bool tracks, bool changing) {
    static const char* const kColours[] = {"Red", "Green", "Blue"};
    const auto start = static_cast<float>(timeline.start), end = static_cast<float>(timeline.end);
    for (int i = 0; i < count; ++i) {
        const std::string id = "tracked" + std::to_string(i / 3);
        if (i % 3 == 0) timeline.instances.push_back({id, "Clear", start, end, 0, {}, 0});
        if (!tracks) continue;
        fxhost::Track track{id, kColours[i % 3], fxhost::TrackKind::Number, {}, 0};
        track.keys.push_back(fxhost::NumberKey(start, 0, fxhost::Interpolation::Linear));
        if (changing) track.keys.push_back(fxhost::NumberKey(end, 1, fxhost::Interpolation::Linear));
        timeline.tracks.push_back(std::move(track));
    }
    return timeline;
}

}  // namespace

int main(int argc, char** argv) {
    std::string timelinePath = "demo/demo.toml";
    std::string videoPath;  // empty: a scratch file
    bool traceOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--video") == 0 && i + 1 < argc) videoPath = argv[++i];
        else if (std::strcmp(argv[i], "--trace-only") == 0) traceOnly = true;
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

        Report("trace (module alone)", alone, modulePerFrame);
        if (!traceOnly) MeasureGl(timelinePath, timeline, catalog, videoPath, modulePerFrame);

        constexpr int kTracks = 100;
        const fxhost::Timeline plain = WithTrackedClears(timeline, kTracks, false, false);
        const fxhost::Timeline held = WithTrackedClears(timeline, kTracks, true, false);
        const fxhost::Timeline changing = WithTrackedClears(timeline, kTracks, true, true);
        std::printf("the demo with %zu more silent Clear instances, fastest of 15 runs:\n",
                    plain.instances.size() - timeline.instances.size());
        // The fastest of interleaved runs: on a shared machine the slower ones
        // measure the neighbours.
        constexpr int kRuns = 15;
        Result best[3];
        for (int run = 0; run < kRuns; ++run) {
            const fxhost::Timeline* variants[3] = {&plain, &held, &changing};
            for (int i = 0; i < 3; ++i) {
                const Result result = Measure(*variants[i], catalog, trace, nullptr);
                if (run == 0 || result.seconds < best[i].seconds) best[i] = result;
            }
        }
        Report("trace, no tracks", best[0], modulePerFrame);
        Report("trace, 100 held", best[1], modulePerFrame);
        Report("trace, 100 changing", best[2], modulePerFrame);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fxbench: %s\n", error.what());
        return 1;
    }
}
