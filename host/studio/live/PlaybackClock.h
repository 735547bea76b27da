// Real-time pacing at the timeline's frame rate. Every frame is drawn: when
// drawing falls behind, playback slows down instead of skipping frames, and
// the frames that came late are counted. Times are seconds of a steady clock.
#pragma once

namespace fxhost::studio {

class PlaybackClock {
public:
    explicit PlaybackClock(double fps) : period_(1.0 / fps) {}
    // A timeline read again may have another rate; the late count stays.
    void SetFps(double fps) { period_ = 1.0 / fps; }

    // Playing from `now`: the next frame is due at once.
    void Play(double now);
    // Seconds until the next frame is due; 0 or less when it is due.
    double Wait(double now) const { return due_ - now; }
    // A frame reached the screen at `now`. A frame is late when it came more
    // than half a period after it was due; the next one is then due a period
    // from now (the lost time is not made up by hurrying).
    void Shown(double now);

    int LateFrames() const { return late_; }
    // Whether the last frame shown was late.
    bool Behind() const { return behind_; }
    // Frames shown per second, smoothed over about a second.
    double ShownPerSecond() const { return shownPerSecond_; }

private:
    double period_;
    double due_ = 0;
    double lastShown_ = -1;
    double shownPerSecond_ = 0;
    int late_ = 0;
    bool behind_ = false;
};

}  // namespace fxhost::studio
