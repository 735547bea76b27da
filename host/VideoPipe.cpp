/*
 * Encodes raw RGBA frames into an MP4 by feeding them to ffmpeg's standard input. Write copies
 * each frame into a queue on the caller's thread, and a feeder thread writes the queue to the
 * pipe, so the caller waits only while kQueuedFrames frames are queued. Frame buffers move back
 * and forth through spare_ for reuse. Close drains the queue, ends the feeder and then judges
 * ffmpeg's exit status.
 */
#include "VideoPipe.h"

#include <csignal>
#include <stdexcept>
#include <sys/wait.h>

#include "Text.h"

namespace fxhost {
namespace {

// The path inside single quotes for the shell.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    // Each quote becomes '\'' (close the quote, add an escaped quote, reopen it), so it's becomes
    // 'it'\''s'.
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

VideoPipe::VideoPipe(const std::string& path, int width, int height, double fps)
    : path_(path), frameBytes_(static_cast<std::size_t>(width) * height * 4) {
    // A dead encoder must show as a failed write, not end the host.
    std::signal(SIGPIPE, SIG_IGN);
    // The size and rgba format must match the frameBytes_ that Write checks, and "-i -" makes
    // ffmpeg read its standard input.
    const std::string command = Printf(
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgba -s %dx%d "
        "-framerate %.6g -i - -c:v libx264 -preset ultrafast -crf 20 -pix_fmt yuv420p "
        "-movflags +faststart %s",
        width, height, fps, Quoted(path).c_str());
    // A missing ffmpeg does not show here. The shell starts anyway and later exits with 127, which
    // Close reports.
    pipe_ = popen(command.c_str(), "w");
    if (pipe_ == nullptr) throw std::runtime_error("cannot start ffmpeg for " + path);
    feeder_ = std::thread(&VideoPipe::Feed, this);
}

// Stopping the feeder before pclose keeps it from writing to a stream that is being closed. The
// exit status is ignored here.
VideoPipe::~VideoPipe() {
    StopFeeding();
    if (pipe_ != nullptr) pclose(pipe_);
}

void VideoPipe::Feed() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return !queue_.empty() || closing_; });
        // On closing, the feeder still writes every queued frame before it returns.
        if (queue_.empty()) return;  // closing, and everything written
        std::vector<std::uint8_t> frame = std::move(queue_.front());
        queue_.pop_front();
        // The lock is released during fwrite, so Write can queue frames while one frame is in
        // flight.
        lock.unlock();
        const bool ok = std::fwrite(frame.data(), 1, frame.size(), pipe_) == frame.size();
        lock.lock();
        // Once failed_ is set, it stays set.
        failed_ = failed_ || !ok;
        spare_.push_back(std::move(frame));
        // This wakes a Write that is waiting for room or for a failure.
        changed_.notify_all();
    }
}

void VideoPipe::StopFeeding() {
    // After Close has stopped the feeder, the destructor's second call returns here.
    if (!feeder_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    feeder_.join();
}

void VideoPipe::Write(const std::vector<std::uint8_t>& rgba) {
    if (pipe_ == nullptr || rgba.size() != frameBytes_) throw std::logic_error("bad video frame");
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.size() < kQueuedFrames || failed_; });
    if (failed_)
        throw std::runtime_error("ffmpeg stopped reading frames for " + path_ +
                                 " (is Debian's ffmpeg installed?)");
    std::vector<std::uint8_t> frame;
    if (!spare_.empty()) {
        frame = std::move(spare_.back());
        spare_.pop_back();
    }
    // Assigning into a reused buffer keeps its capacity, so no new allocation is made.
    frame.assign(rgba.begin(), rgba.end());
    queue_.push_back(std::move(frame));
    changed_.notify_all();
}

void VideoPipe::Close() {
    if (pipe_ == nullptr) return;
    StopFeeding();
    // The feeder has written everything by now, and pclose closes ffmpeg's input and waits for
    // ffmpeg to finish the file.
    const int status = pclose(pipe_);
    pipe_ = nullptr;
    // The shell exits with 127 when it cannot find the command.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("ffmpeg could not write " + path_ +
                                 (WIFEXITED(status) && WEXITSTATUS(status) == 127
                                      ? " (ffmpeg is not installed)"
                                      : ""));
}

}  // namespace fxhost
