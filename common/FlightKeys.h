// Keyframes from a recorded flight (fxcam keys): as few Catmull-Rom keys as
// keep the path that SampleCameraKeys (fxcam make) makes from them within a
// tolerance of the flight at each of its samples.
//
// Greedy refinement: the first and last sample are keys; while a sample is out
// of tolerance, the free key time nearest to the worst one becomes a key; then
// every key whose removal keeps the path within tolerance is removed. Keys sit
// on samples, or on a beat grid where the pose is the flight's as a player
// blends it between samples.
#pragma once

#include <cstdint>
#include <span>

#include "CameraKeys.h"
#include "camera/CameraFile.h"

namespace fx::tools {

// Key times on every `numerator` / `denominator` of a beat at `bpm` beats per
// minute, counted from the flight's first sample.
struct BeatGrid {
    double bpm = 120;  // > 0
    std::uint32_t numerator = 1, denominator = 4;

    double Step() const { return Time(1); }  // seconds
    // Grid time `index` in seconds, in one rounding, so that a whole number of
    // seconds or of milliseconds is written as such.
    double Time(std::uint64_t index) const {
        return static_cast<double>(index) * numerator * 60 / (static_cast<double>(denominator) * bpm);
    }
};

struct FlightKeysOptions {
    double hz = 25;                  // samples per second of the flight, > 0
    double positionTolerance = 0.5;  // world units, > 0
    // Degrees, > 0: the camera's turn (view direction and roll together) and
    // the field of view, each.
    double angleTolerance = 1;
    const BeatGrid* grid = nullptr;  // null: keys on samples
};

// The path made from keys against the flight, over all its samples.
struct FlightFit {
    double position = 0;  // largest distance, world units
    double angle = 0;     // largest turn between the two cameras, degrees
    double fov = 0;       // largest difference of field of view, degrees
    // The largest of the three errors over its tolerance, and the time of its
    // sample (seconds): within tolerance when `ratio` <= 1.
    double ratio = 0, time = 0;
    bool Within() const { return ratio <= 1; }
};

struct FlightKeys {
    // Rate `hz`, Catmull-Rom, rotation keys; the last key at the flight's last
    // sample or, on a grid, at the first grid time at or after it, where the
    // flight's motion over its last grid step would take the camera.
    CameraKeys keys;
    FlightFit fit;  // of `keys` as they are; out of tolerance only where the grid is too coarse
};

// Keys for `flight` (at least one frame). Frame 0's `scale` is not kept: keys
// make scale 1. Throws CameraKeyError, naming the frame, when a frame cannot
// be a key (a number that is not finite, a zero rotation, a field of view not
// between 0 and 180 degrees). Each key added or removed evaluates the samples
// of the seven segments around it: ten minutes at 50 Hz take about a second.
FlightKeys FlightToKeys(std::span<const CameraFrame> flight, const FlightKeysOptions& options);

// The frames that SampleCameraKeys makes from `keys` (at least one, at rate
// `options.hz`) against `flight` (as FlightToKeys accepts it), sample by
// sample; a flight longer than the keys is held at the last made frame.
FlightFit MeasureFlightKeys(std::span<const CameraFrame> flight, const CameraKeys& keys,
                            const FlightKeysOptions& options);

}  // namespace fx::tools
