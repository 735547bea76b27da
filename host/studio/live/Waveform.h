// The music's waveform, as the track editor draws it under every curve: peak
// and RMS of the samples per bin of 1/1000 s, then coarser levels of 4 bins
// each up to one bin for the whole piece, so that a pixel column at any zoom
// is summed from a few dozen bins at most, exactly to the millisecond. MusicWaveform makes it on a thread of its own,
// once per music file, so that opening a long piece never waits for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MusicPlayer.h"

namespace fxhost::studio {

// A stretch of music, both channels together; full scale is 1.
struct WaveSummary {
    float peak = 0;  // the largest |sample|
    float rms = 0;   // root mean square of its samples
};

class Waveform {
public:
    static constexpr double kBinSeconds = 0.001;  // the finest level's bins
    static constexpr int kLevelFactor = 4;        // bins of a level in one bin of the next

    Waveform() = default;  // no music: silence everywhere
    explicit Waveform(const StereoMusic& music);

    double Duration() const { return rate_ > 0 ? static_cast<double>(frames_) / rate_ : 0; }
    int Levels() const { return static_cast<int>(levels_.size()); }
    // [from, to), seconds of music, widened to the finest bins' edges: read
    // from the coarsest bins that lie wholly inside and the finer ones at its
    // ends, at most 2 * (kLevelFactor - 1) bins a level. Outside the music, or
    // when to <= from: silence.
    WaveSummary Over(double from, double to) const;
    // The same from the bins of `level` alone (0: the finest; clamped to the
    // levels there are), widened to their edges.
    WaveSummary OverLevel(double from, double to, int level) const;

private:
    struct Bin {
        float peak = 0;
        float squares = 0;  // sum of the squares of the bin's samples, both channels
    };
    // The first frame of finest bin `bin` (bins split the frames as evenly as
    // the rate allows: 44.1 kHz gives bins of 44 and 45 frames).
    std::int64_t FirstFrame(std::int64_t bin) const;

    std::vector<std::vector<Bin>> levels_;  // [0]: finest bins
    std::int64_t frames_ = 0;
    int rate_ = 0;
};

// The waveform of the music the studio plays, binned on a thread of its own
// per file from the samples the player decoded (never decoded twice). Every
// member is called from one thread (the UI's); the worker hands its result
// over through an atomic flag.
class MusicWaveform {
public:
    MusicWaveform() = default;
    // Waits for workers still binning (tens of milliseconds for minutes of music).
    ~MusicWaveform();
    MusicWaveform(const MusicWaveform&) = delete;
    MusicWaveform& operator=(const MusicWaveform&) = delete;

    // Follows the music file `path` ("" none) whose samples the player holds
    // as `music`, or that did not decode for `error` ("PATH: reason"). A new
    // path starts its worker; the same path again does nothing, so this may
    // be called every UI frame.
    void Follow(const std::string& path, std::shared_ptr<const StereoMusic> music, const std::string& error);
    const std::string& Path() const { return path_; }
    // The waveform of the path followed, once made; null before (and without
    // music). Valid until Follow is given another path.
    const Waveform* Ready() const;
    // Whether the worker of the path followed is still going.
    bool Working() const;
    // "PATH: reason" once the file is found not to decode; empty otherwise.
    std::string Error() const;

private:
    struct Job {
        std::shared_ptr<const StereoMusic> music;  // released once binned
        std::thread thread;  // none when there was nothing to bin
        std::atomic<bool> done{false};
        std::atomic<bool> cancelled{false};
        Waveform waveform;  // written by the worker before `done`
        std::string error;  // likewise
    };
    static void Work(Job& job);
    // Joins the replaced workers that have finished.
    void Reap();

    std::string path_;
    std::unique_ptr<Job> current_;
    std::vector<std::unique_ptr<Job>> replaced_;  // still running when their path was left
};

}  // namespace fxhost::studio
