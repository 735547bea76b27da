// Camera paths authored as a few keyframes in a TOML file, sampled at a fixed
// rate into camera-file frames (fxcam make).
//
//   rate = 25                 # samples per second: the player's "Hz"
//   up = [0, 1, 0]            # optional; scene up for look-at keys
//   interpolation = "linear"  # or "catmull-rom"
//   [[key]]
//   time = 0.0                # seconds from the start of the path
//   position = [0, 2, -10]    # scene axes, as the view matrix sees them
//   target = [0, 0, 0]        # look-at point, scene axes ...
//   # rotation = [w, x, y, z] # ... or a quaternion as the file stores it
//   fov = 60                  # degrees
//   ease = "in-out"           # optional: the camera comes to rest at this key
//
// Linear: between keys, positions and fovs blend linearly and rotations
// spherically. Catmull-rom: positions and targets follow a centripetal
// Catmull-Rom spline, fovs a cubic, rotations a smooth quaternion curve (or
// look at the splined target when every key has one); the velocity is
// continuous at the keys. Before the first key the first pose holds. The path
// ends at the last key; a player repeats it, blending from the last frame back
// into the first.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "camera/CameraFile.h"
#include "camera/CameraPath.h"
#include "plugin/CameraRecord.h"

namespace fx::tools {

enum class Interpolation { Linear, CatmullRom };

struct CameraKey {
    double time = 0;                  // seconds, >= 0, increasing from key to key
    std::uint32_t line = 0;           // of the [[key]] header in the file
    Position position{};              // scene axes
    std::optional<Position> target;   // look-at point, scene axes
    Quaternion rotation{1, 0, 0, 0};  // file axes, unit; from `target` when given
    double fovDegrees = 60;
    bool easeInOut = false;           // velocity zero at this key
};

struct CameraKeys {
    double rate = 25;  // samples per second
    Position up{0, 1, 0};
    Interpolation interpolation = Interpolation::Linear;
    std::vector<CameraKey> keys;  // at least one
};

// A keyframe file that cannot be used; what() names the key and the field.
class CameraKeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads keyframes from TOML text; `source` names it in errors ("source:line:
// reason"). Unknown keys are refused. Throws CameraKeyError.
CameraKeys ParseCameraKeys(std::string_view text, std::string_view source);

// TOML text that ParseCameraKeys reads back as `keys` (rotations within float
// rounding of their normalisation): numbers in their shortest exact form,
// `comment` first as comment lines. With `bpm` > 0 every key's time also
// shows its beat at that tempo, as a comment.
std::string FormatCameraKeys(const CameraKeys& keys, std::string_view comment, double bpm = 0);

// The file quaternion of a camera at `eye` looking at `target`, with `up`
// pointing up on screen (all in scene axes). Throws CameraKeyError when the
// view direction is undefined or parallel to `up`.
Quaternion LookAtRotation(const Position& eye, const Position& target, const Position& up);

// A scene-axes position in the file's axes (the player's change of axes, undone).
Position ToFileAxes(const Position& scene);

// Frames at 0, 1 / rate, 2 / rate, ... up to the last key's time.
std::vector<CameraFrame> SampleCameraKeys(const CameraKeys& keys);

// The frame that a player samples back into `camera` (view matrix and fov,
// within float rounding): the player's conversion undone. The matrix's linear
// part must be a rotation times a positive scale, as the player makes it;
// `scale` carries that factor.
CameraFrame FrameOfRecord(const CameraRecord& camera);

}  // namespace fx::tools
