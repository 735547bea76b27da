// fxcam: looks into camera files and writes them from a few keyframes.
//
//   fxcam info FILE [--hz N] [--json]   header, frame count, duration and frames
//   fxcam make KEYS.toml OUT.cam        sample keyframes into a camera file
//   fxcam plot FILE OUT.png [--hz N]    top and side view of a camera file's or keyframes' path
//   fxcam keys FLIGHT.cam OUT.toml --hz N [--bpm B [--snap 1/4]] [--tolerance UNITS] [--angle DEGREES]
//                                       few keyframes that fxcam make turns back into the flight
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <fstream>
#include <iostream>
#include <span>
#include <sstream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "PathPlot.h"
#include "camera/CameraFile.h"
#include "common/CameraFileWriter.h"
#include "common/CameraKeys.h"
#include "common/CommandLine.h"
#include "common/FlightKeys.h"
#include "common/OutputFile.h"

namespace {

using namespace fx;

// The player's conversion, so that fxcam shows the angle the host gets.
float FovDegrees(const CameraFrame& frame) { return frame.fov * 360 * 0.15915498f; }
// The position as the player uses it, in the host's axes.
Position HostAxes(const CameraFrame& frame) { return {frame.position[0], -frame.position[2], frame.position[1]}; }

// Prints the header, count and duration, then one row per frame with its time (index / hz), its
// field of view in degrees, its stored position and the same position in the host's axes.
void PrintTable(const char* fileName, const CameraPath& path, double hz) {
    std::printf("file      %s\n", fileName);
    std::printf("header    %u %u %u %u %u\n", path.header[0], path.header[1], path.header[2], path.header[3],
                path.header[4]);
    std::printf("frames    %u\n", path.frameCount);
    std::printf("rate      %g Hz, as given by --hz: the file does not store it (the player's Hz)\n", hz);
    // The duration is frame count over the given rate: 250 frames at 25 Hz print as 10 s.
    std::printf("duration  %.6g s at %g Hz (then the path repeats)\n", path.frameCount / hz, hz);
    std::printf("positions p0 p1 p2 as stored (file axes); x y z in the host's axes, (p0, -p2, p1)\n");
    // These heading widths match the widths in the row format below, so each heading sits over its
    // column; changing one needs the other.
    std::printf("%7s %10s %10s %9s %11s %11s %11s %11s %11s %11s %11s %11s %11s %11s\n", "frame", "time s",
                "fov deg", "scale", "r0", "r1", "r2", "r3", "p0", "p1", "p2", "x", "y", "z");
    // Row i is shown at i / hz seconds, so frame 0 is at 0 s and the last at (frameCount - 1) /
    // hz.
    for (std::uint32_t i = 0; i < path.frameCount; ++i) {
        const CameraFrame& f = path.frames[i];
        const Position host = HostAxes(f);
        std::printf("%7u %10.4f %10.4f %9.4g %11.6g %11.6g %11.6g %11.6g %11.6g %11.6g %11.6g %11.6g %11.6g %11.6g\n",
                    i, i / hz, FovDegrees(f), f.scale, f.rotation[0], f.rotation[1], f.rotation[2], f.rotation[3],
                    f.position[0], f.position[1], f.position[2], host[0], host[1], host[2]);
    }
}

// Emits the same values as the table as one JSON document; ordered_json keeps keys in insertion
// order, and hzStored false records that the rate came from the command line.
void PrintJson(const char* fileName, const CameraPath& path, double hz) {
    nlohmann::ordered_json frames = nlohmann::ordered_json::array();
    for (std::uint32_t i = 0; i < path.frameCount; ++i) {
        const CameraFrame& f = path.frames[i];
        frames.push_back({{"index", i},
                          {"time", i / hz},
                          {"fovDegrees", FovDegrees(f)},
                          {"scale", f.scale},
                          {"rotation", f.rotation},
                          {"position", f.position},
                          {"hostPosition", HostAxes(f)}});
    }
    // The frames array is moved into the document to avoid copying it.
    const nlohmann::ordered_json document = {{"file", fileName},
                                             {"header", path.header},
                                             {"frameCount", path.frameCount},
                                             {"hz", hz},
                                             {"hzStored", false},
                                             {"duration", path.frameCount / hz},
                                             {"frames", std::move(frames)}};
    // dump(2) indents nested values by two spaces.
    std::cout << document.dump(2) << '\n';
}

// Loads a camera file, or says why not.
bool Load(const std::string& fileName, CameraPath& path) {
    // Each load result maps to true or a reason on standard error, so callers only check the bool.
    switch (LoadCameraFile(fileName.c_str(), path)) {
        case CameraLoad::Loaded: return true;
        case CameraLoad::Refused:
            std::fprintf(stderr, "fxcam: Can't load %s (unreadable, shorter than its frames, or no frames)\n",
                         fileName.c_str());
            return false;
        case CameraLoad::NoMemory:
            std::fprintf(stderr, "fxcam: Can't allocate memory for camera frames\n");
            return false;
    }
    // Reached only for a result that is none of the enumerators above; it counts as a failure.
    return false;
}

// Reads and parses a keyframe file, or says why not.
std::optional<tools::CameraKeys> ReadKeys(const std::string& keysName) {
    // The file is read whole in binary mode and handed to the parser with its name, which the
    // parser uses in its messages; a CameraKeyError becomes a message and nullopt.
    std::ifstream input(keysName, std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "fxcam: can't read %s\n", keysName.c_str());
        return std::nullopt;
    }
    std::ostringstream text;
    text << input.rdbuf();
    try {
        return tools::ParseCameraKeys(text.str(), keysName);
    } catch (const tools::CameraKeyError& error) {
        std::fprintf(stderr, "fxcam: %s\n", error.what());
        return std::nullopt;
    }
}

// Returns 1 when the load fails (Load has already said why), else prints and returns 0.
int Info(const std::string& fileName, double hz, bool json) {
    CameraPath path;
    if (!Load(fileName, path)) return 1;
    if (json)
        PrintJson(fileName.c_str(), path, hz);
    else
        PrintTable(fileName.c_str(), path, hz);
    return 0;
}

// Samples the keys into frames and writes them; both a parse failure and a write failure give exit
// status 1.
int Make(const std::string& keysName, const std::string& outName) {
    const std::optional<tools::CameraKeys> keys = ReadKeys(keysName);
    if (!keys) return 1;
    const std::vector<CameraFrame> frames = tools::SampleCameraKeys(*keys);
    if (!tools::WriteCameraFile(outName, frames)) {
        std::fprintf(stderr, "fxcam: can't write %s\n", outName.c_str());
        return 1;
    }
    std::printf("%s: %zu frames\n", outName.c_str(), frames.size());
    return 0;
}

// A keyframe file (.toml) is sampled at its rate, with its keys marked;
// anything else is read as a camera file played at `hz`.
int Plot(const std::string& inName, const std::string& outName, double hz, bool hzGiven, const std::string& size) {
    // The trailing %c catches extra text: "800x400" gives 2 conversions and passes, "800x400px"
    // gives 3 and "800" gives 1, both refused; sizes outside 128x64 to 8192x8192 are refused too.
    int width = 0, height = 0;
    char end = 0;
    if (std::sscanf(size.c_str(), "%dx%d%c", &width, &height, &end) != 2 || width < 128 || height < 64 ||
        width > 8192 || height > 8192) {
        std::fprintf(stderr, "fxcam: --size %s: give WIDTHxHEIGHT, 128x64 to 8192x8192\n", size.c_str());
        return fxhost::kBadCommandLine;
    }
    std::vector<CameraFrame> frames;
    std::vector<double> keyTimes;
    // The file name's extension alone chooses whether it is read as keyframes or as a camera file.
    if (std::filesystem::path(inName).extension() == ".toml") {
        const std::optional<tools::CameraKeys> keys = ReadKeys(inName);
        if (!keys) return 1;
        // hzGiven comes from the option's count, so the default 25 never triggers this; an
        // explicit --hz is accepted only when it equals the file's own rate.
        if (hzGiven && hz != keys->rate) {
            std::fprintf(stderr, "fxcam: %s sets its own rate (%g Hz); leave out --hz\n", inName.c_str(), keys->rate);
            return fxhost::kBadCommandLine;
        }
        // Keyframes are sampled at their own rate, so that rate is also the one the plot uses.
        hz = keys->rate;
        frames = tools::SampleCameraKeys(*keys);
        // Key times are copied in file order so the plot can mark and label each key.
        for (const tools::CameraKey& key : keys->keys) keyTimes.push_back(key.time);
    } else {
        CameraPath path;
        if (!Load(inName, path)) return 1;
        // A camera file's frames are copied into the same vector type as sampled keys; keyTimes
        // stays empty, so no keys are marked and the summary leaves out a key count.
        frames.assign(path.frames.get(), path.frames.get() + path.frameCount);
    }
    if (!tools::WritePlot(outName, tools::PlotCameraPath(frames, hz, keyTimes, width, height))) {
        std::fprintf(stderr, "fxcam: can't write %s\n", outName.c_str());
        return 1;
    }
    // The temporary string built for the key count lives until the end of the full expression, so
    // the pointer from c_str stays valid while printf runs.
    std::printf("%s: %dx%d, %zu frames at %g Hz%s\n", outName.c_str(), width, height, frames.size(), hz,
                keyTimes.empty() ? "" : (", " + std::to_string(keyTimes.size()) + " keys").c_str());
    return 0;
}

// "P/Q" or "P", whole numbers from 1 to a million: P/Q of a beat.
bool ParseSnap(const std::string& text, std::uint32_t& numerator, std::uint32_t& denominator) {
    // `whole` parses an unsigned number at `from` and returns the position just past it only when
    // the value is 1 to 1000000, else nullptr; success needs the whole text used. "1/4" gives 1
    // and 4, "2" gives 2 and 1, while "0/4", "1/" and "1/4x" fail.
    const char* end = text.data() + text.size();
    const auto whole = [&](const char* from, std::uint32_t& value) {
        const std::from_chars_result result = std::from_chars(from, end, value);
        return result.ec == std::errc() && value >= 1 && value <= 1000000 ? result.ptr : nullptr;
    };
    const char* at = whole(text.data(), numerator);
    denominator = 1;
    if (at != nullptr && at != end && *at == '/') at = whole(at + 1, denominator);
    return at == end;
}

// CLI11 treats an empty returned string as valid and any other string as the error message; the
// parsed parts are thrown away here and parsed again in Keys.
CLI::Validator BeatFraction() {
    return CLI::Validator(
        [](std::string& text) {
            std::uint32_t numerator = 0, denominator = 0;
            return ParseSnap(text, numerator, denominator)
                       ? std::string()
                       : "'" + text + "' is not a fraction of a beat such as 1/4, 1/3 or 2";
        },
        "FRACTION");
}

CLI::Validator TomlName() {
    return CLI::Validator(
        [](std::string& path) {
            return fxhost::LowerExtension(path) == ".toml" ? std::string()
                                                           : path + ": keys are written as TOML; name a .toml file";
        },
        "FILE.toml");
}

// A number as %g writes it: short, for messages and comments.
std::string Number(double value) {
    // %g gives at most six significant digits, so 0.5 prints as "0.5" and 25 as "25", well within
    // 32 bytes.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// bpm 0 means no beat grid; snap "1" is one key time per beat; hz's default is always overwritten,
// since --hz is required for keys.
struct KeysCommand {
    std::string flight, out;
    double hz = 25, tolerance = 0.5, angle = 1, bpm = 0;
    std::string snap = "1";
};

// Loads the flight, fits keys within the tolerances, formats them as TOML, parses that text back
// and measures it against the flight, and only then writes the file and prints the summary and
// warnings.
int Keys(const KeysCommand& command) {
    tools::FlightKeysOptions options;
    options.hz = command.hz;
    options.positionTolerance = command.tolerance;
    options.angleTolerance = command.angle;
    std::optional<tools::BeatGrid> grid;
    if (command.bpm > 0) {
        grid.emplace();
        grid->bpm = command.bpm;
        // The result is not checked because the BeatFraction validator has already accepted the
        // text, and the default "1" parses too.
        ParseSnap(command.snap, grid->numerator, grid->denominator);
        // options.grid points into `grid`, which lives until Keys returns, so every use of options
        // sees it.
        options.grid = &*grid;
    }
    CameraPath path;
    if (!Load(command.flight, path)) return 1;
    const std::span<const CameraFrame> flight(path.frames.get(), path.frameCount);
    // The flight spans frameCount - 1 intervals: 251 samples at 25 Hz last 10 s.
    const double duration = (path.frameCount - 1) / command.hz;
    // A grid with 10 million or more steps over the flight is refused before fitting; for example
    // 600 s of flight with a step of 1e-5 s gives 6e7 steps.
    if (grid && duration / grid->Step() >= 1e7) {
        std::fprintf(stderr, "fxcam: --snap %s at %g bpm: a grid of %g s is too fine for %g s of flight\n",
                     command.snap.c_str(), command.bpm, grid->Step(), duration);
        return fxhost::kBadCommandLine;
    }

    tools::FlightKeys result;
    try {
        // FlightToKeys reports failure by throwing CameraKeyError, which becomes exit 1 with the
        // flight's name.
        result = tools::FlightToKeys(flight, options);
    } catch (const tools::CameraKeyError& error) {
        std::fprintf(stderr, "fxcam: %s: %s\n", command.flight.c_str(), error.what());
        return 1;
    }
    // This text goes into the TOML file as its comment, recording the sample count, rate and
    // tolerances; "degree" is singular only when --angle is exactly 1.
    std::string comment = "Keys of " + command.flight + " by fxcam keys: " + std::to_string(path.frameCount) +
                          " samples at " + Number(command.hz) + " Hz, within " + Number(command.tolerance) +
                          " world units and " + Number(command.angle) +
                          (command.angle == 1 ? " degree" : " degrees") + " (turn and fov)";
    // A snap of more than one beat reads in the plural: 3/2 gives "beats", while 1/4 and 1 give
    // "beat".
    const char* beats = grid && grid->numerator > grid->denominator ? "beats" : "beat";
    if (grid) comment += "\nKey times every " + command.snap + " " + beats + " at " + Number(command.bpm) + " bpm";
    // The bpm is passed only with a grid; without one it is 0.
    const std::string text = tools::FormatCameraKeys(result.keys, comment, grid ? command.bpm : 0);
    // The summary is of the file as fxcam make will read it.
    tools::FlightFit fit;
    try {
        // Measuring the parsed text rather than result.keys checks what fxcam make will actually
        // sample; a parse failure exits 1 before anything is written.
        fit = tools::MeasureFlightKeys(flight, tools::ParseCameraKeys(text, command.out), options);
    } catch (const tools::CameraKeyError& error) {
        std::fprintf(stderr, "fxcam: the keys do not read back: %s\n", error.what());
        return 1;
    }
    // The file is written only after the read-back succeeded.
    if (!fxhost::WriteWholeFile(command.out, text.data(), text.size())) {
        std::fprintf(stderr, "fxcam: can't write %s\n", command.out.c_str());
        return 1;
    }
    // The summary shows the worst position, turn and field-of-view misses that MeshFlightKeys
    // found.
    std::printf("%s: %u samples in, %zu keys out; worst %.3g units, %.3g degrees turn, %.3g degrees fov",
                command.out.c_str(), path.frameCount, result.keys.keys.size(), fit.position, fit.angle, fit.fov);
    if (grid) std::printf("; keys every %s %s (%g s)", command.snap.c_str(), beats, grid->Step());
    std::printf("\n");
    std::fflush(stdout);  // the summary before its warnings, also into one pipe
    // Only frame 0's scale is checked; the keys always make scale 1, so any other value is lost.
    if (flight[0].scale != 1)
        std::fprintf(stderr, "fxcam: warning: %s: frame 0's scale %g is not kept (keys make scale 1)\n",
                     command.flight.c_str(), flight[0].scale);
    // Written all the same: the keys are as close as the grid lets them be.
    if (!fit.Within())
        std::fprintf(stderr,
                     "fxcam: warning: %s: the keys miss the flight at %g s by %.3g times the tolerance; %s\n",
                     command.out.c_str(), fit.time, fit.ratio,
                     grid ? "a finer --snap, or a larger --tolerance or --angle, would do"
                          : "a larger --tolerance or --angle would do");
    // Status 0 even with warnings, since the keys were written.
    return 0;
}

}  // namespace

// CLI11 binds each subcommand's options to locals; after parsing, exactly one subcommand runs,
// chosen by which one was parsed.
int main(int argc, char** argv) {
    CLI::App app{"Looks into camera files and writes them from keyframes."};
    // Exactly one subcommand must be given, so when info, plot and keys were not parsed, make was.
    app.require_subcommand(1);

    CLI::App* info = app.add_subcommand("info", "Print a camera file's header and frames");
    std::string fileName;
    double hz = 25;
    bool json = false;
    info->add_option("FILE", fileName, "Camera file")->required();
    info->add_option("--hz", hz, "Samples per second, as the player's Hz")->check(fxhost::Positive());
    info->add_flag("--json", json, "Print JSON instead of a table");

    CLI::App* make = app.add_subcommand(
        "make", "Write a camera file from keyframes (TOML: rate, optional up, [[key]] tables with time, "
                "position, target or rotation, fov in degrees; points in scene axes)");
    std::string keysName, outName;
    make->add_option("KEYS", keysName, "Keyframe file (.toml)")->required();
    make->add_option("OUT", outName, "Camera file to write")->required();

    CLI::App* plot = app.add_subcommand(
        "plot", "Draw a path from above and from the side as PNG: a camera file, or keyframes (.toml) with "
                "their keys marked");
    std::string plotIn, plotOut, size = "800x400";
    double plotHz = 25;
    plot->add_option("FILE", plotIn, "Camera file, or keyframe file (.toml)")->required();
    plot->add_option("OUT", plotOut, "PNG file to write")->required()->check(fxhost::PngName());
    // The option is kept so Plot can tell an explicit --hz from the default through its count.
    CLI::Option* plotHzOption =
        plot->add_option("--hz", plotHz, "Samples per second of a camera file (not stored in it)")
            ->check(fxhost::Positive());
    plot->add_option("--size", size, "Picture size, WIDTHxHEIGHT")->capture_default_str();

    CLI::App* keys = app.add_subcommand(
        "keys", "Write as few Catmull-Rom keyframes (TOML, for fxcam make) as keep a recorded flight's path "
                "within a tolerance");
    KeysCommand keysCommand;
    keys->add_option("FLIGHT", keysCommand.flight, "Camera file, as the studio records it")->required();
    keys->add_option("OUT", keysCommand.out, "Keyframe file to write (.toml)")->required()->check(TomlName());
    // --hz is required because a camera file does not store its rate.
    keys->add_option("--hz", keysCommand.hz, "Samples per second of the flight (not stored in it)")
        ->required()
        ->check(fxhost::Positive());
    keys->add_option("--tolerance", keysCommand.tolerance, "Largest distance from the flight, world units")
        ->capture_default_str()
        ->check(fxhost::Positive());
    keys->add_option("--angle", keysCommand.angle,
                     "Largest turn of the camera and change of its field of view, degrees")
        ->capture_default_str()
        ->check(fxhost::Positive());
    // The option is kept so --snap can name it in needs, making --snap without --bpm a parse
    // error.
    CLI::Option* bpm = keys->add_option("--bpm", keysCommand.bpm, "Beats per minute: key times on beats")
                           ->check(fxhost::Positive());
    keys->add_option("--snap", keysCommand.snap, "Key times on this fraction of a beat (with --bpm)")
        ->capture_default_str()
        ->check(BeatFraction())
        ->needs(bpm);

    // When ParseCommandLine yields a status, main exits with it and no subcommand runs.
    if (const std::optional<int> status = fxhost::ParseCommandLine(app, argc, argv)) return *status;
    if (info->parsed()) return Info(fileName, hz, json);
    if (plot->parsed()) return Plot(plotIn, plotOut, plotHz, plotHzOption->count() > 0, size);
    if (keys->parsed()) return Keys(keysCommand);
    // Make is the fallback: the only subcommand left once the others were not parsed.
    return Make(keysName, outName);
}
