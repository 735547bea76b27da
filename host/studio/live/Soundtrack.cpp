/*
 * Keeps a MusicPlayer in step with the timeline's music. Follow loads the named file when its path
 * changes and decides whether the music is the clock. Play, Seek and Time convert between timeline
 * seconds and music seconds using offset_.
 */
#include "Soundtrack.h"

namespace fxhost::studio {

std::string Soundtrack::Follow(const Timeline* timeline, StudioState& state) {
    const std::string path = timeline != nullptr ? timeline->music : std::string();
    offset_ = timeline != nullptr ? timeline->musicOffset : 0.0;
    std::string said;
    // Loading happens only on a change of path, so a reload naming the same file keeps its
    // samples; offset_ is refreshed on every call.
    if (path != music_.Path()) {
        error_.clear();
        std::string deviceError;
        if (!music_.Load(path, error_)) {
            said = error_ + "; playing without music, on the real-time clock";
            state.errors.push_back(error_);
        } else if (!path.empty() && !deviceTried_) {
            deviceTried_ = true;
            if (!music_.OpenDevice(deviceError)) said = deviceError + "; playing silent, on the real-time clock";
        }
        if (!said.empty()) state.notice = said;
    }
    std::string ignored;
    // After its one try, OpenDevice repeats its first answer, so this reports the device's state
    // without opening it again.
    clock_ = music_.Loaded() && music_.OpenDevice(ignored);  // opened once, when the first music loaded
    state.hasMusic = clock_;
    state.clock = clock_ ? "music" : "real time";
    state.audio = music_.DriverName();
    return said;
}

void Soundtrack::Play(double time) { music_.Play(time - offset_); }

}  // namespace fxhost::studio
