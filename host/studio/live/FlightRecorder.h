// Recording the camera the host receives while a CamReader is flown: one
// sample per shown frame, written as a camera file that a CamReader plays back
// with Hz equal to the timeline's frame rate.
#pragma once

#include <string>
#include <vector>

#include "camera/CameraFile.h"
#include "plugin/CameraRecord.h"

namespace fxhost::studio {

class FlightRecorder {
public:
    bool Recording() const { return recording_; }
    // Starts a recording that will be written to `path`.
    void Start(std::string path);
    // One frame's camera (the camera of the last shape drawn).
    void Add(const fx::CameraRecord& camera);
    // Ends the recording and writes the file. Returns false with `error` set
    // when it cannot be written or holds no frame.
    bool Stop(std::string& error);

    const std::string& Path() const { return path_; }
    std::size_t Frames() const { return frames_.size(); }
    // After a recording is written: its keyframes as `fxcam keys` makes them
    // (at `hz` samples a second; on a quarter-beat grid with `bpm` > 0), beside
    // it as FLIGHT.toml for fxcam make. Returns that path and sets `summary`
    // ("K keys"), or returns empty with `summary` saying why not.
    std::string WriteKeys(double hz, double bpm, std::string& summary) const;

    // The first "DIR/flight_NNN.cam" that does not exist yet.
    static std::string NextPath(const std::string& dir);

private:
    bool recording_ = false;
    std::string path_;
    std::vector<fx::CameraFrame> frames_;
};

}  // namespace fxhost::studio
