/*
 * Encodes camera frames as a camera file's bytes and writes them out. Encoding zero-fills a buffer
 * of header plus frames, sets only the count at offset 20, then copies the frames as they lie in
 * memory after the 24-byte header.
 */
#include "CameraFileWriter.h"

#include <bit>
#include <cstring>

#include "common/OutputFile.h"

namespace fx::tools {

// Frames are written as they lie in memory: the file is little-endian.
static_assert(std::endian::native == std::endian::little);

std::vector<unsigned char> EncodeCameraFile(std::span<const CameraFrame> frames) {
    std::vector<unsigned char> bytes(kCameraHeaderSize + frames.size_bytes(), 0);
    const auto count = static_cast<std::uint32_t>(frames.size());
    std::memcpy(bytes.data() + 20, &count, sizeof count);
    // An empty span may carry a null data pointer.
    if (!frames.empty()) std::memcpy(bytes.data() + kCameraHeaderSize, frames.data(), frames.size_bytes());
    return bytes;
}

bool WriteCameraFile(const std::string& fileName, std::span<const CameraFrame> frames) {
    const std::vector<unsigned char> bytes = EncodeCameraFile(frames);
    return fxhost::WriteWholeFile(fileName, bytes.data(), bytes.size());
}

}  // namespace fx::tools
