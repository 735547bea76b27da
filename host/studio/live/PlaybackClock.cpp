#include "PlaybackClock.h"

#include <algorithm>

namespace fxhost::studio {

void PlaybackClock::Play(double now) {
    due_ = now;
    lastShown_ = -1;
    behind_ = false;
}

void PlaybackClock::Shown(double now) {
    behind_ = now > due_ + period_ / 2;
    if (behind_) ++late_;
    due_ = behind_ ? now + period_ : due_ + period_;
    if (lastShown_ >= 0 && now > lastShown_) {
        // An exponential average whose weight spans about a second of frames.
        const double weight = std::min(1.0, period_);
        shownPerSecond_ += (1.0 / (now - lastShown_) - shownPerSecond_) * weight;
    }
    lastShown_ = now;
}

}  // namespace fxhost::studio
