// A video file made by Debian's ffmpeg: raw RGBA frames are piped to it and it
// encodes H.264 (yuv420p, so every player can read it).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fxhost {

class VideoPipe {
public:
    // Starts ffmpeg. Throws std::runtime_error when it cannot be started.
    VideoPipe(const std::string& path, int width, int height, double fps);
    // Closes the pipe if Close was not called (errors are then ignored).
    ~VideoPipe();
    VideoPipe(const VideoPipe&) = delete;
    VideoPipe& operator=(const VideoPipe&) = delete;

    // One frame, RGBA, top row first. Throws when ffmpeg no longer reads.
    void Write(const std::vector<std::uint8_t>& rgba);
    // Waits for ffmpeg to finish the file. Throws when it failed.
    void Close();

private:
    std::string path_;
    std::FILE* pipe_ = nullptr;
    std::size_t frameBytes_;
};

}  // namespace fxhost
