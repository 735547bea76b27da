#include "VideoPipe.h"

#include <csignal>
#include <stdexcept>
#include <sys/wait.h>

#include "host/model/Text.h"

namespace fxhost {
namespace {

// The path inside single quotes for the shell.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Refuses, before anything is drawn, music that ffmpeg cannot read as audio.
void CheckMusic(const std::string& path) {
    std::FILE* probe = popen(("ffprobe -v error -select_streams a:0 -show_entries stream=codec_type "
                              "-of csv=p=0 " + Quoted(path) + " 2>/dev/null").c_str(), "r");
    if (probe == nullptr) throw std::runtime_error("cannot start ffprobe for the music " + path);
    char answer[16] = {};
    const bool audio = std::fgets(answer, sizeof answer, probe) != nullptr && std::string(answer) == "audio\n";
    while (std::fgets(answer, sizeof answer, probe) != nullptr) {}
    const int status = pclose(probe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        throw std::runtime_error("ffprobe (Debian's ffmpeg) is not installed: cannot read the music " + path);
    if (!audio) throw std::runtime_error("music file '" + path + "' holds no audio that ffmpeg reads");
}

// ffmpeg's second input and the mapping of both, for a soundtrack.
std::string SoundtrackArguments(const Soundtrack& soundtrack) {
    std::string input = "-i " + Quoted(soundtrack.path), filter = "apad";
    if (soundtrack.from >= 0)
        input = Printf("-ss %.6f ", soundtrack.from) + input;
    else
        filter = Printf("adelay=delays=%.0f:all=1,apad", -soundtrack.from * 1000);
    return input + " -map 0:v -map 1:a -filter:a " + filter + Printf(" -t %.6f", soundtrack.seconds) +
           " -c:a aac -b:a 128k";
}

}  // namespace

VideoPipe::VideoPipe(const std::string& path, int width, int height, double fps, const Soundtrack* soundtrack)
    : path_(path), frameBytes_(static_cast<std::size_t>(width) * height * 4) {
    if (soundtrack != nullptr) CheckMusic(soundtrack->path);
    // A dead encoder must show as a failed write, not end the host.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string command = Printf(
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgba -s %dx%d "
        "-framerate %.6g -i - %s -c:v libx264 -preset ultrafast -crf 20 -pix_fmt yuv420p "
        "-movflags +faststart %s",
        width, height, fps, soundtrack != nullptr ? SoundtrackArguments(*soundtrack).c_str() : "",
        Quoted(path).c_str());
    pipe_ = popen(command.c_str(), "w");
    if (pipe_ == nullptr) throw std::runtime_error("cannot start ffmpeg for " + path);
    feeder_ = std::thread(&VideoPipe::Feed, this);
}

VideoPipe::~VideoPipe() {
    StopFeeding();
    if (pipe_ != nullptr) pclose(pipe_);
}

void VideoPipe::Feed() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return !queue_.empty() || closing_; });
        if (queue_.empty()) return;  // closing, and everything written
        std::vector<std::uint8_t> frame = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        const bool ok = std::fwrite(frame.data(), 1, frame.size(), pipe_) == frame.size();
        lock.lock();
        failed_ = failed_ || !ok;
        spare_.push_back(std::move(frame));
        changed_.notify_all();
    }
}

void VideoPipe::StopFeeding() {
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
        throw std::runtime_error("ffmpeg stopped reading frames for " + path_ + " (see its message above)");
    std::vector<std::uint8_t> frame;
    if (!spare_.empty()) {
        frame = std::move(spare_.back());
        spare_.pop_back();
    }
    frame.assign(rgba.begin(), rgba.end());
    queue_.push_back(std::move(frame));
    changed_.notify_all();
}

void VideoPipe::Close() {
    if (pipe_ == nullptr) return;
    StopFeeding();
    const int status = pclose(pipe_);
    pipe_ = nullptr;
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("ffmpeg could not write " + path_ +
                                 (WIFEXITED(status) && WEXITSTATUS(status) == 127
                                      ? " (ffmpeg is not installed)"
                                      : ""));
}

}  // namespace fxhost
