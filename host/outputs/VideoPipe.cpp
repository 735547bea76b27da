/*
 * Encodes frames to a video by piping raw RGBA to an ffmpeg child process started through the
 * shell. The file's extension picks a row of kFormats, which supplies ffmpeg's codec and container
 * arguments. Write queues a copy of each frame and a feeder thread writes the queue to the pipe,
 * so drawing need not wait on the encoder. Close stops the feeder, waits for ffmpeg and renames
 * the partial file to its real name.
 */
#include "VideoPipe.h"

#include <csignal>
#include <stdexcept>
#include <sys/wait.h>

#include "host/model/Text.h"

namespace fxhost {
namespace {

// How each kind of file is encoded. H.264 at "ultrafast" keeps the encoder
// ahead of the drawing; VP9 at "realtime" does the same for WebM.
struct VideoFormat {
    const char* extension;  // lower case, with the dot
    const char* container;  // ffmpeg's -f and its options (the file is named PATH.part)
    const char* video;      // ffmpeg's video codec arguments
    const char* audio;      // ... and those of the soundtrack
};
// Shared by the three H.264 containers.
constexpr const char* kH264 = "-c:v libx264 -preset ultrafast -crf 20";
constexpr const char* kAac = "-c:a aac -b:a 128k";
constexpr VideoFormat kFormats[] = {
    {".mp4", "-f mp4 -movflags +faststart", kH264, kAac},
    {".mov", "-f mov -movflags +faststart", kH264, kAac},
    {".mkv", "-f matroska", kH264, kAac},
    {".webm", "-f webm", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -row-mt 1 -crf 32 -b:v 0",
     "-c:a libopus -b:a 128k"},
};

// Gives null for any extension the table does not list; the constructor and VideoNameRefusal both
// decide on that.
const VideoFormat* FormatOf(const std::string& path) {
    const std::string extension = LowerExtension(path);
    for (const VideoFormat& format : kFormats)
        if (extension == format.extension) return &format;
    return nullptr;
}

// The path inside single quotes for the shell.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    // Each single quote becomes '\'' (close, escaped quote, reopen): it's becomes 'it'\''s', so no
    // character of the path is read by the shell outside quotes.
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Refuses, before anything is drawn, music that ffmpeg cannot read as audio.
void CheckMusic(const std::string& path) {
    // ffprobe prints the codec type of the first audio stream, "audio", or nothing when there is
    // none; its errors go to /dev/null.
    std::FILE* probe = popen(("ffprobe -v error -select_streams a:0 -show_entries stream=codec_type "
                              "-of csv=p=0 " + Quoted(path) + " 2>/dev/null").c_str(), "r");
    if (probe == nullptr) throw std::runtime_error("cannot start ffprobe for the music " + path);
    char answer[16] = {};
    const bool audio = std::fgets(answer, sizeof answer, probe) != nullptr && std::string(answer) == "audio\n";
    // Reads the rest of the output so ffprobe can finish before pclose waits for it.
    while (std::fgets(answer, sizeof answer, probe) != nullptr) {}
    const int status = pclose(probe);
    // The shell exits with 127 when it cannot find the command.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        throw std::runtime_error("ffprobe (Debian's ffmpeg) is not installed: cannot read the music " + path);
    if (!audio) throw std::runtime_error("music file '" + path + "' holds no audio that ffmpeg reads");
}

// ffmpeg's second input and the mapping of both, for a soundtrack.
std::string SoundtrackArguments(const Soundtrack& soundtrack, const VideoFormat& format) {
    std::string input = "-i " + Quoted(soundtrack.path), filter = "apad";
    // A start at or after zero seeks into the music with -ss; a negative one delays it instead:
    // from = -1.5 gives adelay=delays=1500:all=1. apad then pads with silence and -t cuts the
    // track to the video's length.
    if (soundtrack.from >= 0)
        input = Printf("-ss %.6f ", soundtrack.from) + input;
    else
        filter = Printf("adelay=delays=%.0f:all=1,apad", -soundtrack.from * 1000);
    return input + " -map 0:v -map 1:a -filter:a " + filter + Printf(" -t %.6f ", soundtrack.seconds) +
           format.audio;
}

}  // namespace

std::string VideoNameRefusal(const std::string& path) {
    if (FormatOf(path) != nullptr) return {};
    return "videos are written as .mp4, .mov or .mkv (H.264) or .webm (VP9); name one of those";
}

// Odd sides get one more pixel, since yuv420p needs even sizes: 641x361 gives 642x362.
std::pair<int, int> VideoSize(int width, int height) { return {width + width % 2, height + height % 2}; }

// Four bytes a pixel gives frameBytes_, the size Write demands of every frame.
VideoPipe::VideoPipe(const std::string& path, int width, int height, double fps, const Soundtrack* soundtrack)
    : file_(path), frameBytes_(static_cast<std::size_t>(width) * height * 4) {
    const VideoFormat* format = FormatOf(path);
    if (format == nullptr) throw std::runtime_error("--video " + path + ": " + VideoNameRefusal(path));
    // The music is probed before ffmpeg starts, so a bad file fails the run before any frame is
    // drawn.
    if (soundtrack != nullptr) CheckMusic(soundtrack->path);
    // A dead encoder must show as a failed write, not end the host.
    std::signal(SIGPIPE, SIG_IGN);
    const auto [videoWidth, videoHeight] = VideoSize(width, height);
    const std::string pad = videoWidth != width || videoHeight != height
                                ? Printf("-vf pad=%d:%d:0:0:black ", videoWidth, videoHeight)
                                : std::string();
    // ffmpeg reads raw RGBA frames of the given size from standard input (-i -), takes the
    // soundtrack as its second input, pads odd sizes with black on the right and bottom, and
    // writes the partial file that Close renames.
    const std::string command = Printf(
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgba -s %dx%d "
        "-framerate %.6g -i - %s %s%s -pix_fmt yuv420p %s %s",
        width, height, fps, soundtrack != nullptr ? SoundtrackArguments(*soundtrack, *format).c_str() : "",
        pad.c_str(), format->video, format->container, Quoted(file_.Partial()).c_str());
    pipe_ = popen(command.c_str(), "w");
    if (pipe_ == nullptr) throw std::runtime_error("cannot start ffmpeg for " + path);
    // Started last, once pipe_ is open, since Feed writes to it.
    feeder_ = std::thread(&VideoPipe::Feed, this);
}

VideoPipe::~VideoPipe() {
    // The feeder stops before pclose so nothing writes to a closed stream; the destructor does not
    // Commit.
    StopFeeding();
    if (pipe_ != nullptr) pclose(pipe_);
}

void VideoPipe::Feed() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return !queue_.empty() || closing_; });
        // Returns only when the queue is empty, so every frame queued before closing is handed to
        // ffmpeg.
        if (queue_.empty()) return;  // closing, and everything written
        std::vector<std::uint8_t> frame = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        // Written without the lock, so Write can queue the next frame meanwhile.
        const bool ok = std::fwrite(frame.data(), 1, frame.size(), pipe_) == frame.size();
        lock.lock();
        // failed_ stays set once any write falls short.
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
    // A frame of another size than width * height * 4 bytes, or a write after Close, is refused.
    if (pipe_ == nullptr || rgba.size() != frameBytes_) throw std::logic_error("bad video frame");
    std::unique_lock lock(mutex_);
    // Blocks while kQueuedFrames frames wait, which bounds memory, and wakes at once on a failure.
    changed_.wait(lock, [&] { return queue_.size() < kQueuedFrames || failed_; });
    if (failed_)
        throw std::runtime_error("ffmpeg stopped reading frames for " + file_.Path() + " (see its message above)");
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
    // Set to null so the destructor does not pclose a second time.
    pipe_ = nullptr;
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("ffmpeg could not write " + file_.Path() +
                                 (WIFEXITED(status) && WEXITSTATUS(status) == 127
                                      ? " (ffmpeg is not installed)"
                                      : ""));
    // Only a zero exit of ffmpeg reaches the rename of PATH.part to PATH, so a failed encoding
    // does not get the final name.
    if (!file_.Commit()) throw std::runtime_error("cannot rename " + file_.Partial() + " to " + file_.Path());
}

}  // namespace fxhost
