// The play head while the studio plays without music: real time from where
// playback started or last jumped. The studio shows the frame at the play
// head; frames that drawing could not keep up with are passed (their calls
// still reach the effects), never slowed down, and counted here as late.
// Times are seconds: `now` of a steady clock, `time` of the timeline.
#pragma once

namespace fxhost::studio {

class PlaybackClock {
public:
    explicit PlaybackClock(double fps) : period_(1.0 / fps) {}
    // A timeline read again may have another rate; the late count stays.
    void SetFps(double fps) { period_ = 1.0 / fps; }

    // Playing from timeline time `time` at `now`.
    void Play(double time, double now);
    // The play head at `now`.
    double TimeAt(double now) const { return time_ + (now - started_); }
    // A frame reached the screen at `now`; `passed` frames before it were
    // passed to keep up with the play head.
    void Shown(double now, int passed);

    // Frames passed to keep up, since construction.
    int LateFrames() const { return late_; }
    // Whether frames were passed before the last one shown.
    bool Behind() const { return behind_; }
    // Frames shown per second, smoothed over about a second.
    double ShownPerSecond() const { return shownPerSecond_; }

private:
    double period_;
    double time_ = 0;
    double started_ = 0;
    double lastShown_ = -1;
    double shownPerSecond_ = 0;
    int late_ = 0;
    bool behind_ = false;
};

}  // namespace fxhost::studio
