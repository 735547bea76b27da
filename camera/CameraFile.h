// The camera file: a recorded camera path, little-endian, no magic number.
//
//   offset 0    5 x u32   kept, not interpreted
//   offset 20   u32       frameCount
//   offset 24   frameCount x CameraFrame (36 bytes each); later bytes ignored
//
// The sample rate is not stored; the player supplies it (CamReader "Hz").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace fx {

// One sample of the path, as stored in the file: nine 32-bit floats.
struct CameraFrame {
    float fov;                     // field of view, radians
    float scale;                   // factor on the rotation part; only frame 0's is used
    std::array<float, 4> rotation; // quaternion r0..r3, scalar first, file axes, not normalised
    std::array<float, 3> position; // camera position p0..p2, file axes
};
static_assert(sizeof(CameraFrame) == 36);
static_assert(offsetof(CameraFrame, rotation) == 8 && offsetof(CameraFrame, position) == 24);

inline constexpr std::uint32_t kCameraHeaderSize = 24;
inline constexpr std::uint32_t kCameraFrameSize = sizeof(CameraFrame);

// A loaded path. Invariant: `frames` is null (no path) or holds `frameCount`
// >= 1 frames.
struct CameraPath {
    std::array<std::uint32_t, 5> header{};  // the first 20 bytes of the file, as read
    std::uint32_t frameCount = 0;
    std::unique_ptr<CameraFrame[]> frames;

    bool Loaded() const { return frames != nullptr; }
    void Clear() {
        frames.reset();
        frameCount = 0;
    }
};

enum class CameraLoad {
    Loaded,
    Refused,   // unreadable, shorter than its frames, or without frames
    NoMemory,  // the frame block could not be allocated
};

// Reads `fileName` whole through the engine (VorlamReadFile) into `path`. A
// file is refused unless it holds the header and all frameCount >= 1 frames;
// nothing past its end is read. On anything but Loaded, `path` holds no path.
CameraLoad LoadCameraFile(const char* fileName, CameraPath& path);

}  // namespace fx
