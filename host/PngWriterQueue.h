// PNG files written on background threads, so that drawing never waits for
// compression or the disk. Pictures wait in a bounded queue: Submit blocks only
// while `capacity` pictures are already waiting, so memory stays bounded, and
// the pictures' buffers are reused.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fxhost {

class PngWriterQueue {
public:
    // `threads` writers (at least 1), at most `capacity` pictures waiting.
    PngWriterQueue(int threads, int capacity);
    // Waits for the pictures still queued; failures are then ignored.
    ~PngWriterQueue();
    PngWriterQueue(const PngWriterQueue&) = delete;
    PngWriterQueue& operator=(const PngWriterQueue&) = delete;

    // Queues an RGBA picture (top row first; copied) for `path`. Throws
    // std::runtime_error once a picture could not be written.
    void Submit(std::string path, const std::vector<std::uint8_t>& rgba, int width, int height);
    // Waits until every queued picture is written; throws the first failure.
    void Finish();

    // Writers for this machine: one per processor, at most 4.
    static int DefaultThreads();

private:
    struct Picture {
        std::string path;
        std::vector<std::uint8_t> rgba;
        int width = 0;
        int height = 0;
    };
    void Write();  // a writer thread
    void ThrowIfFailed();  // with mutex_ held

    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Picture> waiting_;
    std::vector<std::vector<std::uint8_t>> spare_;  // buffers to reuse
    int writing_ = 0;                               // pictures taken but not yet written
    bool closing_ = false;
    std::string failure_;  // the first failure, empty while none
    std::vector<std::thread> threads_;
};

}  // namespace fxhost
