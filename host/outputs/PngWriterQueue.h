// PNG files written on background threads, so that drawing never waits for
// compression or the disk. The writers run at the lowest priority (nice 19, on
// Linux): drawing goes first, and they fill its gaps (the moments it runs on
// one thread) instead of slowing it down. Pictures wait in a bounded queue, so memory
// stays bounded, and their buffers are reused; when `capacity` pictures are
// already waiting, Submit writes the picture itself, so the run goes on even
// when other programs leave the writers no time.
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

    // Queues an RGBA picture (top row first; copied) for `path`, or writes it
    // at once when the queue is full. Throws std::runtime_error once a picture
    // could not be written.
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
    // Takes the oldest waiting picture and writes it with `lock` (on mutex_)
    // released meanwhile; a failure is kept for ThrowIfFailed.
    void WriteOldest(std::unique_lock<std::mutex>& lock);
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
