/*
 * Writes PNG files on background threads that share one mutex and condition variable. Submit
 * queues a copy of each picture, or writes it itself when the queue is full. Writer threads and
 * Finish both drain the queue through WriteOldest, which keeps the first failure and recycles
 * buffers; the destructor lets the writers empty the queue before joining them.
 */
#include "PngWriterQueue.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "PngFile.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace fxhost {

// Zero or negative arguments still give one writer and one waiting slot.
PngWriterQueue::PngWriterQueue(int threads, int capacity)
    : capacity_(static_cast<std::size_t>(std::max(capacity, 1))) {
    for (int i = 0; i < std::max(threads, 1); ++i) threads_.emplace_back([this] { Write(); });
}

PngWriterQueue::~PngWriterQueue() {
    {
        std::lock_guard lock(mutex_);
        // Writers leave only once the queue is empty, so pictures still waiting are written before
        // the joins.
        closing_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

int PngWriterQueue::DefaultThreads() {
    // hardware_concurrency returns 0 when it cannot tell; the clamp makes that 1.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

void PngWriterQueue::ThrowIfFailed() {
    if (!failure_.empty()) throw std::runtime_error(failure_);
}

void PngWriterQueue::Submit(std::string path, const std::vector<std::uint8_t>& rgba, int width, int height) {
    std::unique_lock lock(mutex_);
    ThrowIfFailed();
    // With the queue full the picture is written on the caller's thread outside the lock, and its
    // failure throws from WritePng directly.
    if (waiting_.size() >= capacity_) {
        lock.unlock();
        WritePng(path, rgba, width, height);
        return;
    }
    Picture picture{std::move(path), {}, width, height};
    // Reusing a buffer from an earlier picture means assign seldom has to allocate.
    if (!spare_.empty()) {
        picture.rgba = std::move(spare_.back());
        spare_.pop_back();
    }
    picture.rgba.assign(rgba.begin(), rgba.end());
    waiting_.push_back(std::move(picture));
    lock.unlock();
    changed_.notify_all();
}

void PngWriterQueue::Finish() {
    std::unique_lock lock(mutex_);
    // The caller writes what still waits: the writers may get no time at all
    // while other programs keep the processors busy.
    while (!waiting_.empty() && failure_.empty()) WriteOldest(lock);
    // After draining the queue it waits for pictures the writers took but have not finished, or
    // stops at the first failure.
    changed_.wait(lock, [&] { return writing_ == 0 || !failure_.empty(); });
    ThrowIfFailed();
}

void PngWriterQueue::WriteOldest(std::unique_lock<std::mutex>& lock) {
    Picture picture = std::move(waiting_.front());
    waiting_.pop_front();
    // writing_ tells Finish that a write is still running after the queue has emptied.
    ++writing_;
    lock.unlock();
    std::string failure;
    try {
        WritePng(picture.path, picture.rgba, picture.width, picture.height);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    lock.lock();
    --writing_;
    // Only the first failure is kept; an empty string from a good write leaves none.
    if (failure_.empty()) failure_ = std::move(failure);
    spare_.push_back(std::move(picture.rgba));
    changed_.notify_all();
}

void PngWriterQueue::Write() {
#if defined(__linux__)
    // Lowest priority for this thread only (a thread's own nice value on
    // Linux); where the system refuses, the writer runs at the normal one.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return !waiting_.empty() || closing_; });
        if (waiting_.empty()) return;  // closing, and nothing left
        WriteOldest(lock);
    }
}

}  // namespace fxhost
