// The timeline's music while the studio plays: Debian's ffplay, started at the
// play head's place in the music and stopped when playback pauses or jumps.
// Where the machine has no audio device ffplay ends at once and the studio
// stays silent; its messages are thrown away, so nothing shows as an error.
#pragma once

#include <string>
#include <sys/types.h>

namespace fxhost::studio {

class MusicPlayer {
public:
    MusicPlayer() = default;
    ~MusicPlayer() { Stop(); }
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Plays `path` (empty: stops) from `seconds` into it; a negative position
    // is silence first. Replaces whatever played.
    void Play(const std::string& path, double seconds);
    // Stops the music, if any.
    void Stop();
    bool Playing() const { return child_ > 0; }

private:
    pid_t child_ = 0;
};

}  // namespace fxhost::studio
