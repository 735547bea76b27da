/*
 * Sums decoded stereo samples into a pyramid of peak and sum-of-squares bins, answers peak and RMS
 * for any span of seconds from it, and builds it on a worker thread per music file. The
 * constructor fills the finest 1 ms bins, then folds every kLevelFactor bins into one until a
 * level has a single bin. MusicWaveform keeps one current Job and the replaced ones whose threads
 * may still run. A worker publishes its result through a release store of `done`, which the UI
 * thread reads with acquire loads.
 */
#include "Waveform.h"

#include <algorithm>
#include <cmath>

namespace fxhost::studio {
namespace {

// An edge a rounding error away from a bin's edge is that edge; of a bin.
constexpr double kEdge = 1e-6;

}  // namespace

Waveform::Waveform(const StereoMusic& music) : frames_(music.Frames()), rate_(music.rate) {
    if (rate_ <= 0 || frames_ <= 0) {
        frames_ = 0;
        rate_ = 0;
        return;
    }
    const std::int64_t perSecond = static_cast<std::int64_t>(std::lround(1 / kBinSeconds));
    // Rounds up, so a last partial millisecond gets its own bin: 88200 frames at 44100 Hz give
    // 2000 bins, and 88201 frames give 2001.
    const std::int64_t bins = (frames_ * perSecond + rate_ - 1) / rate_;
    std::vector<Bin> finest(static_cast<std::size_t>(bins));
    const float* samples = music.samples.data();
    for (std::int64_t b = 0; b < bins; ++b) {
        const std::int64_t first = FirstFrame(b), last = FirstFrame(b + 1);
        float peak = 0;
        double squares = 0;  // a bin of float squares summed in double loses nothing that shows
        // Samples are interleaved left and right, so frames [first, last) are samples [2*first,
        // 2*last).
        for (std::int64_t i = 2 * first; i < 2 * last; ++i) {
            peak = std::max(peak, std::fabs(samples[i]));
            squares += static_cast<double>(samples[i]) * samples[i];
        }
        finest[static_cast<std::size_t>(b)] = {peak, static_cast<float>(squares)};
    }
    levels_.push_back(std::move(finest));
    // Each level has ceil(size / kLevelFactor) bins: 2000 finest bins give 500, 125, 32, 8, 2 and
    // 1, seven levels in all.
    while (levels_.back().size() > 1) {
        const std::vector<Bin>& below = levels_.back();
        std::vector<Bin> level((below.size() + kLevelFactor - 1) / kLevelFactor);
        for (std::size_t i = 0; i < below.size(); ++i) {
            Bin& bin = level[i / kLevelFactor];
            bin.peak = std::max(bin.peak, below[i].peak);
            bin.squares += below[i].squares;
        }
        levels_.push_back(std::move(level));
    }
}

std::int64_t Waveform::FirstFrame(std::int64_t bin) const {
    const std::int64_t perSecond = static_cast<std::int64_t>(std::lround(1 / kBinSeconds));
    // Integer division spreads the remainder: at 44100 Hz bin 1 starts at frame 44, bin 3 at 132
    // and bin 10 at 441. The min keeps a last, partial bin inside the music.
    return std::min(frames_, bin * rate_ / perSecond);
}

WaveSummary Waveform::Over(double from, double to) const {
    if (levels_.empty() || !(to > from) || to <= 0 || from >= Duration()) return {};
    const std::int64_t finest = static_cast<std::int64_t>(levels_.front().size());
    std::int64_t low =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(from / kBinSeconds + kEdge)), 0, finest);
    std::int64_t high =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(to / kBinSeconds - kEdge)), low, finest);
    // The RMS divisor counts the samples of the widened span, both channels, whichever levels its
    // bins end up being read from.
    const std::int64_t samples = 2 * (FirstFrame(high) - FirstFrame(low));
    if (samples <= 0) return {};
    // The bins at each end that no coarser bin covers whole, then one level up.
    float peak = 0;
    double squares = 0;
    const auto take = [&](const Bin& bin) {
        peak = std::max(peak, bin.peak);
        squares += bin.squares;
    };
    // Example: finest bins [5, 23) take 5, 6, 7 and 22, 21, 20, which leaves [8, 20), that is [2,
    // 5) one level up. There bins 2, 3 and 4 are taken, which cover finest bins 8 to 19.
    for (std::size_t level = 0; low < high; ++level) {
        const std::vector<Bin>& bins = levels_[level];
        if (level + 1 == levels_.size()) {
            for (std::int64_t b = low; b < high; ++b) take(bins[static_cast<std::size_t>(b)]);
            break;
        }
        while (low < high && low % kLevelFactor != 0) take(bins[static_cast<std::size_t>(low++)]);
        while (low < high && high % kLevelFactor != 0) take(bins[static_cast<std::size_t>(--high)]);
        low /= kLevelFactor;
        high /= kLevelFactor;
    }
    return {peak, static_cast<float>(std::sqrt(squares / static_cast<double>(samples)))};
}

WaveSummary Waveform::OverLevel(double from, double to, int level) const {
    if (levels_.empty() || !(to > from) || to <= 0 || from >= Duration()) return {};
    level = std::clamp(level, 0, Levels() - 1);
    const std::vector<Bin>& bins = levels_[static_cast<std::size_t>(level)];
    std::int64_t finestPerBin = 1;
    // finestPerBin is kLevelFactor to the power `level`: a level 2 bin holds 16 finest bins and
    // spans 0.016 s.
    for (int i = 0; i < level; ++i) finestPerBin *= kLevelFactor;
    const double width = kBinSeconds * static_cast<double>(finestPerBin);
    const std::int64_t count = static_cast<std::int64_t>(bins.size());
    const std::int64_t first =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(from / width + kEdge)), 0, count);
    const std::int64_t last =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(to / width - kEdge)), first, count);
    float peak = 0;
    double squares = 0;
    for (std::int64_t b = first; b < last; ++b) {
        peak = std::max(peak, bins[static_cast<std::size_t>(b)].peak);
        squares += bins[static_cast<std::size_t>(b)].squares;
    }
    // FirstFrame clamps to the music's end, so a coarse bin that runs past it counts only the
    // frames that exist.
    const std::int64_t samples = 2 * (FirstFrame(last * finestPerBin) - FirstFrame(first * finestPerBin));
    if (samples <= 0) return {};
    return {peak, static_cast<float>(std::sqrt(squares / static_cast<double>(samples)))};
}

MusicWaveform::~MusicWaveform() {
    // Every job is cancelled and then joined; a worker that has not yet begun binning skips the
    // work.
    if (current_ != nullptr) replaced_.push_back(std::move(current_));
    for (const std::unique_ptr<Job>& job : replaced_) {
        job->cancelled = true;
        if (job->thread.joinable()) job->thread.join();
    }
}

void MusicWaveform::Work(Job& job) {
    if (!job.cancelled) job.waveform = Waveform(*job.music);
    job.music.reset();  // the player may hold the samples no longer
    // Release comes after the waveform and error are written and pairs with the acquire loads in
    // Ready, Working, Error and Reap, so those see the finished result.
    job.done.store(true, std::memory_order_release);
}

void MusicWaveform::Follow(const std::string& path, std::shared_ptr<const StereoMusic> music, const std::string& error) {
    Reap();
    if (path == path_) return;
    path_ = path;
    if (current_ != nullptr) {
        current_->cancelled = true;
        // The job moves to replaced_ instead of being destroyed, because its thread holds a
        // reference to it; the unique_ptr keeps that address fixed.
        replaced_.push_back(std::move(current_));
    }
    if (path.empty()) return;
    current_ = std::make_unique<Job>();
    // With nothing to bin, the job is finished at once with an error and no thread.
    if (!error.empty() || music == nullptr || music->rate == 0) {
        current_->error = error.empty() ? path + ": not decoded" : error;
        current_->done.store(true, std::memory_order_release);
        return;
    }
    current_->music = std::move(music);
    current_->thread = std::thread(&MusicWaveform::Work, std::ref(*current_));
}

void MusicWaveform::Reap() {
    for (auto job = replaced_.begin(); job != replaced_.end();) {
        if ((*job)->done.load(std::memory_order_acquire)) {
            if ((*job)->thread.joinable()) (*job)->thread.join();
            job = replaced_.erase(job);
        } else {
            ++job;
        }
    }
}

const Waveform* MusicWaveform::Ready() const {
    if (current_ == nullptr || !current_->done.load(std::memory_order_acquire) || !current_->error.empty())
        return nullptr;
    return &current_->waveform;
}

bool MusicWaveform::Working() const {
    return current_ != nullptr && !current_->done.load(std::memory_order_acquire);
}

std::string MusicWaveform::Error() const {
    if (current_ == nullptr || !current_->done.load(std::memory_order_acquire)) return {};
    return current_->error;
}

}  // namespace fxhost::studio
