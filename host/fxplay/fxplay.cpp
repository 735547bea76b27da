// fxplay: the reference host. Loads the effects module at run time, lists what
// it offers, and plays a timeline of effect instances on the GL back-end (to
// PNG frames, a video and a contact sheet) or on the trace back-end.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <optional>

#include "PlayOptions.h"
#include "RunStatus.h"
#include "common/CommandLine.h"
#include "common/OutputFile.h"
#include "host/model/Override.h"
#include "host/model/Timeline.h"
#include "host/model/ValueChecks.h"
#include "host/run/ModuleLoader.h"
#include "host/run/NoiseSeed.h"
#include "host/run/Player.h"
#include "host/trace/TraceBackend.h"
#if FX_HOST_GL
#  include "GlRun.h"
#  include "host/font/FontAtlas.h"
#  include "host/outputs/VideoPipe.h"
#endif

namespace {

constexpr int kExitError = 1;
// Command-line mistakes get the shared bad-command-line code, so they can be told apart from
// kExitError, which covers failures of the files or the run.
constexpr int kExitUsage = fxhost::kBadCommandLine;

#if FX_HOST_GL
constexpr const char* kDefaultBackend = "gl";
#else
constexpr const char* kDefaultBackend = "trace";
#endif

// A separate type, so that main's first catch can send command-line mistakes to kExitUsage.
struct Usage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "A:B" frames, either side may be left out; B is one past the last frame.
void ParseRange(const std::string& text, int frameCount, int& first, int& end) {
    // Only the first colon splits the text. "5:" gives frames 5 to the end, and ":" gives the
    // whole timeline.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) throw Usage("--range wants A:B (frames A to B - 1)");
    const auto number = [&](const std::string& part, int fallback) {
        if (part.empty()) return fallback;
        std::size_t used = 0;
        int value = 0;
        try {
            // stoi stops at the first character that is not part of a number. Checking that `used`
            // covers the whole part rejects "12x". On invalid_argument or out_of_range, `used` is
            // set to 0, so those get the same message.
            value = std::stoi(part, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != part.size()) throw Usage("--range: '" + part + "' is not a frame number");
        return value;
    };
    first = number(text.substr(0, colon), 0);
    end = number(text.substr(colon + 1), frameCount);
    // Checked before the bounds, so "7:7" or "9:3" are reported as empty or reversed, not as out
    // of range.
    if (end <= first)
        throw Usage("--range " + text + ": the end (" + std::to_string(end) + ") must be after the start (" +
                    std::to_string(first) + ")");
    // With 100 frames, "90:120" fails, naming frames 0 to 99.
    if (first < 0 || end > frameCount)
        throw Usage("--range " + text + ": the timeline has frames 0 to " + std::to_string(frameCount - 1));
}

void ParseSize(const std::string& text, fxhost::Timeline& timeline) {
    unsigned width = 0, height = 0;
    char x = 0, extra = 0;
    // The trailing %c makes exactly three conversions mean that nothing followed the height.
    // "640x480" passes; "640x480p" makes four conversions and fails, and "640*480" fails on the
    // separator.
    if (std::sscanf(text.c_str(), "%u%c%u%c", &width, &x, &height, &extra) != 3 || x != 'x' ||
        width < 1 || height < 1 || width > 8192 || height > 8192)
        throw Usage("--size wants WIDTHxHEIGHT, each 1 to 8192, e.g. 640x480");
    timeline.width = width;
    timeline.height = height;
}

// Frames before the range run silently, so the effects reach it with the same
// state as in a whole run.
class TraceOutput : public fxhost::FrameOutput {
public:
    explicit TraceOutput(fxhost::TraceBackend& backend) : backend_(backend) {}
    // Frames before the range are traced to nullptr, which silences them; shown frames go to
    // standard output.
    void BeforeFrame(int, bool shown) override { backend_.SetOutput(shown ? stdout : nullptr); }
    // The trace back-end makes no pictures, so none is asked for.
    bool WantsPicture(int) const override { return false; }
    void Frame(const fxhost::DrawnFrame&) override {}

private:
    fxhost::TraceBackend& backend_;
};

int RunTrace(const fxhost::Timeline& timeline, const fxhost::EffectCatalog& catalog,
             const fxhost::PlayOptions& options) {
    fxhost::TraceBackend backend(timeline.width, timeline.height, stdout);
    TraceOutput output(backend);
    fxhost::Player player(timeline, catalog, backend);
    player.AddOutput(output);
    player.Play(options.first, options.end, options.FirstDrawn(timeline));
    backend.Messages().Flush();
    // The trace back-end has no GL, so its GL error count is 0.
    return fxhost::RunStatus(options.warnings, backend, 0, options.strict);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"fxplay: loads an effects module, lists its effects or plays a timeline of them"};
    std::string timelinePath;
    bool list = false, json = false, quiet = false;
    std::string modulePath = fxhost::DefaultModulePath();
    std::string backendName = kDefaultBackend;
    std::string range, size, warmup;
    double fps = 0;
    int frame = 0;
    std::vector<std::string> overrides;
    fxhost::PlayOptions options;
    // Used only with --frame; it is cleared otherwise, further down.
    options.framePath = "frame.png";
#if FX_HOST_GL
    options.fontPath = fxhost::DefaultFontPath();
#endif
    app.add_option("timeline", timelinePath, "Timeline file (TOML)");
    app.add_flag("--list", list, "Print every effect of the module with its parameters, in table order");
    app.add_flag("--json", json, "With --list: print the list as JSON");
    app.add_option("--module", modulePath, "Path of the effects module")->capture_default_str();
    app.add_option("--backend", backendName, "gl (draws) or trace (one line per call, to standard output)")
        ->check(CLI::IsMember({"gl", "trace"}))
        ->capture_default_str();
    app.add_option("--frames", options.framesDir, "Write every frame as DIR/frame_NNNNN.png");
    app.add_option("--video", options.videoPath,
                   "Write a video: .mp4, .mov or .mkv (H.264) or .webm (VP9), with the music (needs ffmpeg)");
    app.add_option("--sheet", options.sheetPath,
                   "Write a contact sheet of 12 evenly spaced frames, labelled with frame and time");
    app.add_option("--sheet-columns", options.sheetColumns, "Cells a row of the contact sheet")
        ->check(CLI::Range(1, 12))
        ->capture_default_str();
    app.add_option("--sheet-tile", options.sheetTileWidth,
                   "Width of a contact sheet cell in pixels (default 320; at most the frame's width)")
        ->check(CLI::Range(16, 8192));
    CLI::Option* frameOption =
        app.add_option("--frame", frame, "Draw up to frame N and write only that one (see --output)");
    CLI::Option* outputOption =
        app.add_option("-o,--output", options.framePath, "PNG file of --frame")->capture_default_str();
    CLI::Option* rangeOption =
        app.add_option("--range", range, "Frames A to B - 1 only (A:B; earlier frames are drawn, not written)");
    CLI::Option* warmupOption = app.add_option("--warmup", warmup,
                   "Before --frame or --range, draw only the last SECONDS (or all, the default: exact); "
                   "earlier frames are passed: every effect call made, nothing drawn");
    app.add_option("--size", size, "Display size WIDTHxHEIGHT, instead of the timeline's");
    app.add_option("--fps", fps, "Frames per second, instead of the timeline's")->check(CLI::Range(0.001, 1000.0));
    app.add_option("--set", overrides, "Set a parameter: ID.KEY=VALUE (repeatable)");
    app.add_option("--font", options.fontPath, "TrueType font for text")->capture_default_str();
    app.add_flag("-q,--quiet", quiet, "No progress display");
    app.add_flag("--force", options.force, "Let --frames remove frame files of an earlier run from DIR");
    app.add_flag("--strict", options.strict,
                 "Fail (exit 4) when a setting did not take or an effect sent a message");
    // A returned status means main stops there (help or a bad option); nullopt means go on.
    if (const std::optional<int> status = fxhost::ParseCommandLine(app, argc, argv)) return *status;

    try {
        // These combinations are checked before the module is loaded. count() tells whether an
        // option was given, which -o needs because it has a default value.
        if (frameOption->count() > 0 && rangeOption->count() > 0)
            throw Usage("--frame and --range: give one (--frame N is --range N:N+1 written to -o)");
        if (outputOption->count() > 0 && frameOption->count() == 0)
            throw Usage("-o names the file of --frame; give --frame N");
        // An empty refusal means the name is accepted.
        const auto refuseName = [](const char* option, const std::string& path, const std::string& refusal) {
            if (!refusal.empty()) throw Usage(std::string(option) + " " + path + ": " + refusal);
        };
        if (!options.sheetPath.empty())
            refuseName("--sheet", options.sheetPath, fxhost::PngNameRefusal(options.sheetPath));
        if (frameOption->count() > 0) refuseName("-o", options.framePath, fxhost::PngNameRefusal(options.framePath));
#if FX_HOST_GL
        if (!options.videoPath.empty())
            refuseName("--video", options.videoPath, fxhost::VideoNameRefusal(options.videoPath));
#endif
        // -o counts here only when given explicitly, since framePath always holds its default.
        if (backendName == "trace" && (!options.framesDir.empty() || !options.videoPath.empty() ||
                                       !options.sheetPath.empty() || outputOption->count() > 0))
            throw Usage("--backend trace draws no pictures: --frames, --video, --sheet and -o need --backend gl");
        fxhost::ModuleLoader module(modulePath);
        // --list returns before any timeline is read, so no timeline path is needed with it.
        if (list) {
            const std::string text = json ? fxhost::CatalogJson(module.Catalog())
                                           : fxhost::CatalogText(module.Catalog());
            std::fputs(text.c_str(), stdout);
            return 0;
        }
        if (timelinePath.empty()) throw Usage("no timeline given (or --list)");
        fxhost::Timeline timeline = fxhost::ReadTimeline(timelinePath, module.Catalog());
        // A TimelineError from an override comes from the command line, so it is rethrown as Usage
        // (kExitUsage) instead of reaching the kExitError catch.
        for (const auto& assignment : overrides) {
            std::string note;
            try {
                note = fxhost::ApplyOverride(timeline, assignment, module.Catalog());
            } catch (const fxhost::TimelineError& error) {
                throw Usage(error.what());  // the file is fine; the command line asks what it cannot
            }
            if (!note.empty()) std::fprintf(stderr, "fxplay: %s\n", note.c_str());
        }
        // Size and fps are applied before FrameCount is taken, so the range and frame checks below
        // see the final timeline.
        if (!size.empty()) ParseSize(size, timeline);
        if (fps > 0) timeline.fps = fps;
        const int frameCount = timeline.FrameCount();
        if (frameCount == 0) throw Usage("the timeline has no frames");
        options.first = 0;
        options.end = frameCount;
        if (!range.empty()) ParseRange(range, frameCount, options.first, options.end);
        if (frameOption->count() > 0) {
            // With 100 frames, --frame 100 is refused, and --frame 42 gives first 42 and end 43.
            if (frame < 0 || frame >= frameCount)
                throw Usage("--frame " + std::to_string(frame) + ": the timeline has frames 0 to " +
                            std::to_string(frameCount - 1));
            options.first = frame;
            options.end = frame + 1;
        } else {
            // Without --frame, an empty framePath means no single PNG is written.
            options.framePath.clear();
        }
        options.progress = !quiet;
        if (warmupOption->count() > 0) {
            try {
                // A bad --warmup text throws invalid_argument, which is wrapped as Usage.
                options.warmup = fxhost::WarmUp::Parse(warmup);
            } catch (const std::invalid_argument& error) {
                throw Usage(std::string("--warmup: ") + error.what());
            }
        }

        // Values that may not be meant: said with their place, counted by --strict.
        const std::vector<fxhost::ValueWarning> warnings = fxhost::CheckTimeline(timeline, module.Catalog());
        for (const fxhost::ValueWarning& warning : warnings)
            std::fprintf(stderr, "fxplay: %s\n", warning.Line().c_str());
        // Stored so that RunStatus counts these under --strict.
        options.warnings = static_cast<int>(warnings.size());
        fxhost::PinNoiseSeed(timeline);
        // The trace run is chosen before the GL one, so it works in either build.
        if (backendName == "trace") return RunTrace(timeline, module.Catalog(), options);
#if FX_HOST_GL
        return fxhost::RunGl(timeline, module.Catalog(), options);
#else
        throw Usage("this fxplay was built without the gl back-end; use --backend trace");
#endif
    } catch (const Usage& error) {
        std::fprintf(stderr, "fxplay: %s\n", error.what());
        return kExitUsage;
    } catch (const fxhost::TimelineError& error) {
        std::fprintf(stderr, "fxplay: %s\n", error.what());
        return kExitError;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fxplay: %s\n", error.what());
        return kExitError;
    }
}
