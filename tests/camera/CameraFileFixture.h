// Camera-file fixtures: the bytes of a file from frames (with any frameCount
// word, to make refused files too), written to a temporary file that is
// removed again.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "camera/CameraPath.h"

namespace fx::test {

using Bytes = std::vector<unsigned char>;

// Header words 1..5, then `frameCount` (default: the number of frames), then
// the frames as they lie in memory (little-endian, like the file).
inline Bytes CameraFileBytes(const std::vector<CameraFrame>& frames,
                             std::optional<std::uint32_t> frameCount = std::nullopt) {
    const std::uint32_t header[6] = {1, 2, 3, 4, 5,
                                     frameCount.value_or(static_cast<std::uint32_t>(frames.size()))};
    Bytes bytes(sizeof header + frames.size() * sizeof(CameraFrame));
    std::memcpy(bytes.data(), header, sizeof header);
    if (!frames.empty()) std::memcpy(bytes.data() + sizeof header, frames.data(), frames.size() * sizeof(CameraFrame));
    return bytes;
}

// A unit-scale frame.
inline CameraFrame Frame(float fov, Quaternion rotation, Position position, float scale = 1) {
    return {fov, scale, rotation, position};
}

class TempFile {
public:
    explicit TempFile(const Bytes& bytes) {
        // Unique across the test processes that ctest runs side by side.
        static std::mt19937_64 random{std::random_device{}()};
        path_ = (std::filesystem::temp_directory_path() / ("fx_camera_" + std::to_string(random()) + ".cam")).string();
        std::ofstream file(path_, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file) std::abort();
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

}  // namespace fx::test
