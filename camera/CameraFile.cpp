#include "CameraFile.h"

#include <bit>
#include <cstring>
#include <new>

#include "plugin/Engine.h"

namespace fx {
namespace {

// The file is little-endian and is copied as it stands.
static_assert(std::endian::native == std::endian::little);

// Releases the engine's file block on every way out.
struct FileBlock {
    void* data;
    ~FileBlock() { VorlamFreeFile(data); }
};

}  // namespace

CameraLoad LoadCameraFile(const char* fileName, CameraPath& path) {
    path.Clear();
    const FileBlock file{VorlamReadFile(fileName, 0)};
    if (file.data == nullptr) return CameraLoad::Refused;
    const std::uint32_t size = VorlamFileSize(file.data);
    if (size < kCameraHeaderSize) return CameraLoad::Refused;

    const auto* bytes = static_cast<const unsigned char*>(file.data);
    std::array<std::uint32_t, 5> header;
    std::uint32_t frameCount;
    std::memcpy(header.data(), bytes, sizeof header);
    std::memcpy(&frameCount, bytes + 20, sizeof frameCount);
    // Dividing keeps frameCount x 36 from overflowing for any count.
    if (frameCount == 0 || frameCount > (size - kCameraHeaderSize) / kCameraFrameSize)
        return CameraLoad::Refused;

    std::unique_ptr<CameraFrame[]> frames(new (std::nothrow) CameraFrame[frameCount]);
    if (frames == nullptr) return CameraLoad::NoMemory;
    std::memcpy(frames.get(), bytes + kCameraHeaderSize,
                static_cast<std::size_t>(frameCount) * kCameraFrameSize);
    path.header = header;
    path.frameCount = frameCount;
    path.frames = std::move(frames);
    return CameraLoad::Loaded;
}

}  // namespace fx
