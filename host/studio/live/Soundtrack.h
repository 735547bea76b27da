// The timeline's music as the studio's clock. It is loaded when the timeline
// names it (again when a reload names another file), sounds while playback
// runs and moves with every jump of the play head. While it plays, the play
// head is the place the listener has reached; without music, or where the
// file does not decode or no audio device opens, the studio keeps real time.
// Times here are timeline seconds: music time + the timeline's music_offset.
#pragma once

#include <memory>
#include <string>

#include "MusicPlayer.h"
#include "StudioState.h"
#include "host/model/Timeline.h"

namespace fxhost::studio {

class Soundtrack {
public:
    // Follows the music of `timeline` (null: none). A file that does not
    // decode, or a machine without audio device, leaves the real-time clock
    // and is said once: returned, and in `state` (notice; a file's "file:
    // reason" also in errors). Sets state.clock, state.audio and
    // state.hasMusic.
    std::string Follow(const Timeline* timeline, StudioState& state);
    // Whether the music drives the play head.
    bool IsClock() const { return clock_; }
    // The music file followed ("" none), its samples (rate 0 when none
    // decoded) and, when it did not decode, "PATH: reason".
    const std::string& Path() const { return music_.Path(); }
    std::shared_ptr<const StereoMusic> Music() const { return music_.Music(); }
    const std::string& Error() const { return error_; }
    // The play head by the music.
    double Time() const { return music_.Position() + offset_; }
    // Sounding from `time` on; silent, the place kept.
    void Play(double time);
    void Pause() { music_.Pause(); }
    bool Playing() const { return music_.Playing(); }
    // Moves the music to `time`, playing or not.
    void Seek(double time) { music_.Seek(time - offset_); }

private:
    MusicPlayer music_;
    double offset_ = 0;
    bool clock_ = false;
    std::string error_;  // of the music followed
    bool deviceTried_ = false;  // the device is opened, and its failure said, once: with the first music
};

}  // namespace fxhost::studio
