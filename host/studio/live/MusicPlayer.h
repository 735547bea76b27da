// The timeline's music, decoded whole into memory (libsndfile: Ogg Vorbis,
// FLAC, WAV, MP3, ...) and played in-process through SDL's audio subsystem
// alone (no SDL window). While it plays, Position() is the studio's clock: the
// place in the music that the listener has reached. Where no audio device
// opens, nothing sounds and the studio keeps real time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fxhost::studio {

// Music as the player keeps it: stereo, interleaved (left, right), at the
// file's own sample rate.
struct StereoMusic {
    std::vector<float> samples;
    int rate = 0;  // frames per second; 0: nothing decoded
    std::int64_t Frames() const { return static_cast<std::int64_t>(samples.size() / 2); }
};

// Decodes the whole of `path` into `music`. Mono is duplicated to both sides;
// more channels are mixed down by the layout the file declares (centre at
// -3 dB to both, LFE dropped, each side scaled so that it cannot add up past
// full scale), or, where it declares none, its first two channels are kept.
// False with `error` = "PATH: reason" (libsndfile's words) when it cannot;
// `music` is then left as it was.
bool DecodeMusic(const std::string& path, StereoMusic& music, std::string& error);

// Writes `frames` stereo frames into `out` (2 * frames floats) from `cursor`,
// a place in `stereo` in its frames (fractional, negative, past the end: all
// allowed), moving `step` of its frames per frame written (its rate / the
// output rate; 1: a plain copy). Between frames it interpolates linearly;
// before frame 0 and after the last frame it writes silence. Returns the
// cursor after the last frame written.
double RenderMusic(const std::vector<float>& stereo, double cursor, double step, float* out, int frames);

// The listener's place in the music, in seconds of it, told from what an
// audio callback hands over and a steady clock (seconds) between callbacks.
// Not thread-safe: its owner guards it.
class ListenerClock {
public:
    // The listener is at `position` (a start, a seek, a pause) until music is
    // handed over from there.
    void Restart(double position);
    // At `now`, music up to `end` has been handed over to a device that sounds
    // it `latency` seconds later.
    void Handed(double end, double latency, double now);
    // Where the listener is at `now`: moving at real speed since the last
    // hand-over, never past what was handed over, never backwards after a
    // Restart.
    double At(double now);

private:
    double shown_ = 0;  // the last value given: At never goes below it
    double base_ = 0;   // the listener's place at `at_`
    double end_ = 0;
    double at_ = 0;
    bool anchored_ = false;  // a hand-over happened since Restart
};

// Threads: every member is called from one thread (the studio's main thread);
// SDL's audio thread reads the music through the player's own lock.
class MusicPlayer {
public:
    MusicPlayer();
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Decodes the whole of `path` and puts it in place of the music held, at
    // 0 s, paused. "" unloads. When it cannot be decoded the player holds no
    // music and `error` is "PATH: reason". Path() is `path` either way.
    bool Load(const std::string& path, std::string& error);
    bool Loaded() const;
    // The file last given to Load, whether it loaded or not.
    const std::string& Path() const;
    // The samples held (none: rate 0), shared so that the waveform is binned
    // from them rather than from a second decode; kept alive by its holders
    // after another Load.
    std::shared_ptr<const StereoMusic> Music() const;
    double Duration() const;  // seconds; 0 without music

    // Opens the default audio device, float stereo at the music's rate (48 kHz
    // without music) or at the rate the device prefers, with about 20 ms
    // buffers. Tried once: later calls give the first answer (and its error,
    // "audio device: reason"). Play calls it on first need.
    bool OpenDevice(std::string& error);
    // SDL's audio driver ("pulseaudio", "alsa", "dummy", ...) or "none".
    std::string DriverName() const;

    // Plays from `seconds` into the music: a negative place is that much
    // silence first, a place past the end is silence. Replaces the place held.
    // Without music or device nothing sounds and Playing() stays false, but
    // the place is kept.
    void Play(double seconds);
    // Silences the music; Position() stays where the listener was.
    void Pause();
    // Moves the place, playing or paused. Position() gives it at once; the
    // sound follows from the next audio callback (within one buffer).
    void Seek(double seconds);
    bool Playing() const;
    // Seconds into the music that the listener has reached: while playing,
    // what the device was handed less one buffer of latency, advanced by a
    // steady clock between callbacks (smooth, never backwards, never past what
    // was handed over); otherwise the place held.
    double Position() const;
    // The device's buffer, seconds: the latency Position() allows for; 0
    // without device.
    double Latency() const;

private:
    struct State;  // shared with the audio callback
    std::unique_ptr<State> state_;
};

}  // namespace fxhost::studio
