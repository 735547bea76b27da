#include "FlightRecorder.h"

#include <filesystem>

#include "common/CameraFileWriter.h"
#include "common/CameraKeys.h"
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

std::string FlightRecorder::NextPath(const std::string& dir) {
    for (int i = 1;; ++i) {
        const std::string path = (std::filesystem::path(dir) / Printf("flight_%03d.cam", i)).string();
        if (!std::filesystem::exists(path)) return path;
    }
}

}  // namespace fxhost::studio
