// Camera-file fixtures: the bytes of a file from frames (with any frameCount
// word, to make refused files too), written to a temporary file that is
// removed again.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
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
        char pattern[] = "/tmp/fx_camera_XXXXXX";
        const int descriptor = mkstemp(pattern);
        if (descriptor < 0) std::abort();
        if (!bytes.empty() && write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            std::abort();
        close(descriptor);
        path_ = pattern;
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { unlink(path_.c_str()); }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

}  // namespace fx::test
