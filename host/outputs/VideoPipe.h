// A video file made by Debian's ffmpeg: raw RGBA frames are piped to it and it
// encodes H.264 (yuv420p, so every player can read it), with a soundtrack as
// AAC when one is given. A thread of its own
// feeds the pipe from a short queue, so that drawing the next frame overlaps
// with ffmpeg reading and encoding the last one.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fxhost {

// Music beside the picture.
struct Soundtrack {
    std::string path;    // any file ffmpeg reads (Ogg, MP3, WAV, ...)
    double from = 0;     // seconds into the music at the first frame; negative: silence first
    double seconds = 0;  // the video's length: the music is cut, or padded with silence, to it
};

class VideoPipe {
public:
    // Starts ffmpeg. Throws std::runtime_error when it cannot be started, or
    // when the soundtrack (may be null) holds no audio that ffmpeg reads.
    VideoPipe(const std::string& path, int width, int height, double fps,
              const Soundtrack* soundtrack = nullptr);
    // Closes the pipe if Close was not called (errors are then ignored).
    ~VideoPipe();
    VideoPipe(const VideoPipe&) = delete;
    VideoPipe& operator=(const VideoPipe&) = delete;

    // One frame, RGBA, top row first; copied. Throws when ffmpeg no longer reads.
    void Write(const std::vector<std::uint8_t>& rgba);
    // Waits for ffmpeg to finish the file. Throws when it failed.
    void Close();

private:
    static constexpr std::size_t kQueuedFrames = 3;
    void Feed();  // the feeding thread
    void StopFeeding();

    std::string path_;
    std::FILE* pipe_ = nullptr;
    std::size_t frameBytes_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<std::uint8_t>> queue_;  // frames waiting for the pipe
    std::vector<std::vector<std::uint8_t>> spare_;  // buffers to reuse
    bool closing_ = false;
    bool failed_ = false;
    std::thread feeder_;
};

}  // namespace fxhost
