/*
 * Collects one camera frame per Add call between Start and Stop, writes them as a camera file at
 * Stop, and can afterwards turn the same frames into keyframes in a .toml beside that file. Start
 * clears the earlier frames, so WriteKeys always works on the most recent recording's frames and
 * path.
 */
#include "FlightRecorder.h"

#include <filesystem>

#include "common/CameraFileWriter.h"
#include "common/CameraKeys.h"
#include "common/FlightKeys.h"
#include "common/OutputFile.h"
#include "host/model/Text.h"

namespace fxhost::studio {

void FlightRecorder::Start(std::string path) {
    path_ = std::move(path);
    frames_.clear();
    recording_ = true;
}

void FlightRecorder::Add(const fx::CameraRecord& camera) {
    if (recording_) frames_.push_back(fx::tools::FrameOfRecord(camera));
}

bool FlightRecorder::Stop(std::string& error) {
    // Stop without a running recording returns false and leaves `error` untouched.
    if (!recording_) return false;
    recording_ = false;
    if (frames_.empty()) {
        error = "nothing recorded: no shape was drawn with a camera";
        return false;
    }
    if (!fx::tools::WriteCameraFile(path_, frames_)) {
        error = "cannot write " + path_;
        return false;
    }
    return true;
}

std::string FlightRecorder::WriteKeys(double hz, double bpm, std::string& summary) const {
    // Same directory and stem as the camera file: flight_003.cam gives flight_003.toml.
    const std::string path = std::filesystem::path(path_).replace_extension(".toml").string();
    try {
        fx::tools::FlightKeysOptions options;
        options.hz = hz;
        // The grid is passed only when bpm > 0, and the pointer refers to this local, so it is
        // valid only during the FlightToKeys call.
        const fx::tools::BeatGrid grid{bpm, 1, 4};
        if (bpm > 0) options.grid = &grid;
        const fx::tools::FlightKeys made = fx::tools::FlightToKeys(frames_, options);
        const std::string text = fx::tools::FormatCameraKeys(
            made.keys, "Keys of " + std::filesystem::path(path_).filename().string() + ", made by the studio", bpm);
        if (!WriteWholeFile(path, text.data(), text.size())) {
            summary = "cannot write " + path;
            return {};
        }
        summary = Printf("%zu keys", made.keys.keys.size());
        if (!made.fit.Within()) summary += Printf(" (the beat grid keeps them within %.2f x the tolerance)", made.fit.ratio);
        return path;
    } catch (const std::exception& error) {
        summary = error.what();
        return {};
    }
}

std::string FlightRecorder::NextPath(const std::string& dir) {
    // Counts up from 1 until a name is free: with flight_001.cam and flight_002.cam present it
    // returns flight_003.cam.
    for (int i = 1;; ++i) {
        const std::string path = (std::filesystem::path(dir) / Printf("flight_%03d.cam", i)).string();
        if (!std::filesystem::exists(path)) return path;
    }
}

}  // namespace fxhost::studio
