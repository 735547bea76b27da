// fxcam: looks into camera files and writes them from a few keyframes.
//
//   fxcam info FILE [--hz N] [--json]   header, frame count, duration and frames
//   fxcam make KEYS.toml OUT.cam        sample keyframes into a camera file
//   fxcam plot FILE OUT.png [--hz N]    top and side view of a camera file's or keyframes' path
#include <cstdio>
#include <filesystem>
#include <optional>
#include <fstream>
#include <iostream>
#include <sstream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "PathPlot.h"
#include "camera/CameraFile.h"
#include "common/CameraFileWriter.h"
#include "common/CameraKeys.h"
#include "common/CommandLine.h"

namespace {

using namespace fx;

// The player's conversion, so that fxcam shows the angle the host gets.
float FovDegrees(const CameraFrame& frame) { return frame.fov * 360 * 0.15915498f; }
// The position as the player uses it, in the host's axes.
Position HostAxes(const CameraFrame& frame) { return {frame.position[0], -frame.position[2], frame.position[1]}; }

void PrintTable(const char* fileName, const CameraPath& path, double hz) {
    std::printf("file      %s\n", fileName);
    std::printf("header    %u %u %u %u %u\n", path.header[0], path.header[1], path.header[2], path.header[3],
                path.header[4]);
    std::printf("frames    %u\n", path.frameCount);
    std::printf("rate      %g Hz, as given by --hz: the file does not store it (the player's Hz)\n", hz);
    std::printf("duration  %.6g s at %g Hz (then the path repeats)\n", path.frameCount / hz, hz);
    std::printf("positions p0 p1 p2 as stored (file axes); x y z in the host's axes, (p0, -p2, p1)\n");
    std::printf("%7s %10s %10s %9s %11s %11s %11s %11s %11s %11s %11s %11s %11s %11s\n", "frame", "time s",
                "fov deg", "scale", "r0", "r1", "r2", "r3", "p0", "p1", "p2", "x", "y", "z");
    for (std::uint32_t i = 0; i < path.frameCount; ++i) {
        const CameraFrame& f = path.frames[i];
        const Position host = HostAxes(f);
        std::printf("%7u %10.4f %10.4f %9.4g %11.6g %11.6g %11.6g %11.6g %11.6g %11.6g %11.6g %11.6g %11.6g %11.6g\n",
                    i, i / hz, FovDegrees(f), f.scale, f.rotation[0], f.rotation[1], f.rotation[2], f.rotation[3],
                    f.position[0], f.position[1], f.position[2], host[0], host[1], host[2]);
    }
}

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
    const nlohmann::ordered_json document = {{"file", fileName},
                                             {"header", path.header},
                                             {"frameCount", path.frameCount},
                                             {"hz", hz},
                                             {"hzStored", false},
                                             {"duration", path.frameCount / hz},
                                             {"frames", std::move(frames)}};
    std::cout << document.dump(2) << '\n';
}

// Loads a camera file, or says why not.
bool Load(const std::string& fileName, CameraPath& path) {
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
    return false;
}

// Reads and parses a keyframe file, or says why not.
std::optional<tools::CameraKeys> ReadKeys(const std::string& keysName) {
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

int Info(const std::string& fileName, double hz, bool json) {
    CameraPath path;
    if (!Load(fileName, path)) return 1;
    if (json)
        PrintJson(fileName.c_str(), path, hz);
    else
        PrintTable(fileName.c_str(), path, hz);
    return 0;
}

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
    int width = 0, height = 0;
    char end = 0;
    if (std::sscanf(size.c_str(), "%dx%d%c", &width, &height, &end) != 2 || width < 128 || height < 64 ||
        width > 8192 || height > 8192) {
        std::fprintf(stderr, "fxcam: --size %s: give WIDTHxHEIGHT, 128x64 to 8192x8192\n", size.c_str());
        return fxhost::kBadCommandLine;
    }
    std::vector<CameraFrame> frames;
    std::vector<double> keyTimes;
    if (std::filesystem::path(inName).extension() == ".toml") {
        const std::optional<tools::CameraKeys> keys = ReadKeys(inName);
        if (!keys) return 1;
        if (hzGiven && hz != keys->rate) {
            std::fprintf(stderr, "fxcam: %s sets its own rate (%g Hz); leave out --hz\n", inName.c_str(), keys->rate);
            return fxhost::kBadCommandLine;
        }
        hz = keys->rate;
        frames = tools::SampleCameraKeys(*keys);
        for (const tools::CameraKey& key : keys->keys) keyTimes.push_back(key.time);
    } else {
        CameraPath path;
        if (!Load(inName, path)) return 1;
        frames.assign(path.frames.get(), path.frames.get() + path.frameCount);
    }
    if (!tools::WritePlot(outName, tools::PlotCameraPath(frames, hz, keyTimes, width, height))) {
        std::fprintf(stderr, "fxcam: can't write %s\n", outName.c_str());
        return 1;
    }
    std::printf("%s: %dx%d, %zu frames at %g Hz%s\n", outName.c_str(), width, height, frames.size(), hz,
                keyTimes.empty() ? "" : (", " + std::to_string(keyTimes.size()) + " keys").c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Looks into camera files and writes them from keyframes."};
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
    CLI::Option* plotHzOption =
        plot->add_option("--hz", plotHz, "Samples per second of a camera file (not stored in it)")
            ->check(fxhost::Positive());
    plot->add_option("--size", size, "Picture size, WIDTHxHEIGHT")->capture_default_str();

    if (const std::optional<int> status = fxhost::ParseCommandLine(app, argc, argv)) return *status;
    if (info->parsed()) return Info(fileName, hz, json);
    if (plot->parsed()) return Plot(plotIn, plotOut, plotHz, plotHzOption->count() > 0, size);
    return Make(keysName, outName);
}
