// fxcam: looks into camera files and writes them from a few keyframes.
//
//   fxcam info FILE [--hz N] [--json]   header, frame count, duration and frames
//   fxcam make KEYS.toml OUT.cam        sample keyframes into a camera file
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "CameraFileWriter.h"
#include "CameraKeys.h"
#include "camera/CameraFile.h"

namespace {

using namespace fx;

// The player's conversion, so that fxcam shows the angle the host gets.
float FovDegrees(const CameraFrame& frame) { return frame.fov * 360 * 0.15915498f; }

// Time is frame index over hz, and duration is frameCount / hz. For example, 50 frames at the
// default 25 Hz give 2 s.
void PrintTable(const char* fileName, const CameraPath& path, double hz) {
    std::printf("file      %s\n", fileName);
    std::printf("header    %u %u %u %u %u\n", path.header[0], path.header[1], path.header[2], path.header[3],
                path.header[4]);
    std::printf("frames    %u\n", path.frameCount);
    std::printf("duration  %.6g s at %g Hz (then the path repeats)\n", path.frameCount / hz, hz);
    std::printf("%7s %10s %10s %9s %11s %11s %11s %11s %11s %11s %11s\n", "frame", "time s", "fov deg", "scale",
                "r0", "r1", "r2", "r3", "p0", "p1", "p2");
    for (std::uint32_t i = 0; i < path.frameCount; ++i) {
        const CameraFrame& f = path.frames[i];
        std::printf("%7u %10.4f %10.4f %9.4g %11.6g %11.6g %11.6g %11.6g %11.6g %11.6g %11.6g\n", i, i / hz,
                    FovDegrees(f), f.scale, f.rotation[0], f.rotation[1], f.rotation[2], f.rotation[3],
                    f.position[0], f.position[1], f.position[2]);
    }
}

// Carries the same data as the table. ordered_json keeps keys in insertion order, and rotation and
// position go out as arrays.
void PrintJson(const char* fileName, const CameraPath& path, double hz) {
    nlohmann::ordered_json frames = nlohmann::ordered_json::array();
    for (std::uint32_t i = 0; i < path.frameCount; ++i) {
        const CameraFrame& f = path.frames[i];
        frames.push_back({{"index", i},
                          {"time", i / hz},
                          {"fovDegrees", FovDegrees(f)},
                          {"scale", f.scale},
                          {"rotation", f.rotation},
                          {"position", f.position}});
    }
    const nlohmann::ordered_json document = {{"file", fileName},
                                             {"header", path.header},
                                             {"frameCount", path.frameCount},
                                             {"hz", hz},
                                             {"duration", path.frameCount / hz},
                                             {"frames", std::move(frames)}};
    std::cout << document.dump(2) << '\n';
}

// Returns 1 with a message on stderr for Refused or NoMemory; only Loaded reaches the printing.
int Info(const std::string& fileName, double hz, bool json) {
    CameraPath path;
    switch (LoadCameraFile(fileName.c_str(), path)) {
        case CameraLoad::Loaded: break;
        case CameraLoad::Refused:
            std::fprintf(stderr, "fxcam: Can't load %s (unreadable, shorter than its frames, or no frames)\n",
                         fileName.c_str());
            return 1;
        case CameraLoad::NoMemory:
            std::fprintf(stderr, "fxcam: Can't allocate memory for camera frames\n");
            return 1;
    }
    if (json)
        PrintJson(fileName.c_str(), path, hz);
    else
        PrintTable(fileName.c_str(), path, hz);
    return 0;
}

// Reads the keys file whole in binary mode, parses it, samples it into frames and writes them.
// Parse and sampling errors arrive as CameraKeyError and become exit status 1.
int Make(const std::string& keysName, const std::string& outName) {
    std::ifstream input(keysName, std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "fxcam: can't read %s\n", keysName.c_str());
        return 1;
    }
    std::ostringstream text;
    text << input.rdbuf();
    std::vector<CameraFrame> frames;
    try {
        frames = tools::SampleCameraKeys(tools::ParseCameraKeys(text.str(), keysName));
    } catch (const tools::CameraKeyError& error) {
        std::fprintf(stderr, "fxcam: %s\n", error.what());
        return 1;
    }
    if (!tools::WriteCameraFile(outName, frames)) {
        std::fprintf(stderr, "fxcam: can't write %s\n", outName.c_str());
        return 1;
    }
    std::printf("%s: %zu frames\n", outName.c_str(), frames.size());
    return 0;
}

}  // namespace

// Exactly one subcommand is required, so when info was not parsed, make was.
int main(int argc, char** argv) {
    CLI::App app{"Looks into camera files and writes them from keyframes."};
    app.require_subcommand(1);

    CLI::App* info = app.add_subcommand("info", "Print a camera file's header and frames");
    std::string fileName;
    double hz = 25;
    bool json = false;
    info->add_option("FILE", fileName, "Camera file")->required();
    // --hz must be positive because it divides frame indices for times and the duration.
    info->add_option("--hz", hz, "Samples per second, as the player's Hz")->check(CLI::PositiveNumber);
    info->add_flag("--json", json, "Print JSON instead of a table");

    CLI::App* make = app.add_subcommand(
        "make", "Write a camera file from keyframes (TOML: rate, optional up, [[key]] tables with time, "
                "position, target or rotation, fov in degrees; points in scene axes)");
    std::string keysName, outName;
    make->add_option("KEYS", keysName, "Keyframe file (.toml)")->required();
    make->add_option("OUT", outName, "Camera file to write")->required();

    CLI11_PARSE(app, argc, argv);
    if (info->parsed()) return Info(fileName, hz, json);
    return Make(keysName, outName);
}
