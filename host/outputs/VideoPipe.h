// A video file made by Debian's ffmpeg: raw RGBA frames are piped to it and it
// encodes them as its name says (VideoNameRefusal), 4:2:0 so that every player
// reads it, with a soundtrack when one is given. A thread of its own feeds the
// pipe from a short queue, so that drawing the next frame overlaps with ffmpeg
// reading and encoding the last one. The file is written as PATH.part and
// renamed at a successful Close: a failed video leaves nothing behind.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/OutputFile.h"

namespace fxhost {

// Empty when a video named `path` is written: .mp4, .mov, .mkv (H.264 and AAC)
// or .webm (VP9 and Opus), any case; else why not.
std::string VideoNameRefusal(const std::string& path);

// The video's size for frames of width x height: each rounded up to even, as
// 4:2:0 colour needs; the frames are padded with black on the right and at the
// bottom.
std::pair<int, int> VideoSize(int width, int height);

// Music beside the picture.
struct Soundtrack {
    std::string path;    // any file ffmpeg reads (Ogg, MP3, WAV, ...)
    double from = 0;     // seconds into the music at the first frame; negative: silence first
    double seconds = 0;  // the video's length: the music is cut, or padded with silence, to it
};

class VideoPipe {
public:
    // Starts ffmpeg. Throws std::runtime_error when `path` is not a video name
    // that is written, when ffmpeg cannot be started, or when the soundtrack
    // (may be null) holds no audio that ffmpeg reads.
    VideoPipe(const std::string& path, int width, int height, double fps,
              const Soundtrack* soundtrack = nullptr);
    // Closes the pipe if Close was not called (errors are then ignored, and the
    // unfinished file removed).
    ~VideoPipe();
    VideoPipe(const VideoPipe&) = delete;
    VideoPipe& operator=(const VideoPipe&) = delete;

    // One frame, RGBA, top row first; copied. Throws when ffmpeg no longer reads.
    void Write(const std::vector<std::uint8_t>& rgba);
    // Waits for ffmpeg to finish the file and puts it in place. Throws when it
    // failed; nothing is left then.
    void Close();

private:
    static constexpr std::size_t kQueuedFrames = 3;
    void Feed();  // the feeding thread
    void StopFeeding();

    PartialFile file_;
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
