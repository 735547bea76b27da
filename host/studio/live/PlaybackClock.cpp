#include "PlaybackClock.h"

#include <algorithm>

namespace fxhost::studio {

void PlaybackClock::Play(double time, double now) {
    time_ = time;
    started_ = now;
    lastShown_ = -1;
    behind_ = false;
}

void PlaybackClock::Shown(double now, int passed) {
    behind_ = passed > 0;
    late_ += std::max(0, passed);
    if (lastShown_ >= 0 && now > lastShown_) {
        // An exponential average whose weight spans about a second of frames.
        const double weight = std::min(1.0, period_);
        shownPerSecond_ += (1.0 / (now - lastShown_) - shownPerSecond_) * weight;
    }
    lastShown_ = now;
}

}  // namespace fxhost::studio
