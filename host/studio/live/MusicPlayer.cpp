/*
 * Decodes a sound file into interleaved stereo floats, plays it through an SDL audio device and
 * reports the position the listener hears. DecodeMusic mixes every channel down to two sides. On
 * SDL's audio thread, State::Feed calls RenderMusic, which resamples to the device rate by linear
 * interpolation. State's mutex guards the music, cursor, playing flag and ListenerClock that the
 * main thread and that callback share. Load swaps in new music; the device is opened once, by the
 * first Play with music loaded. Play, Pause and Seek move the cursor and restart the clock that
 * Position reads.
 */
#include "MusicPlayer.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

namespace fxhost::studio {

namespace {

constexpr int kDefaultRate = 48000;       // the device's rate asked for without music
constexpr double kBufferSeconds = 0.02;   // the device buffer asked for: latency and clock steps
constexpr int kReadFrames = 16384;        // frames decoded per read
constexpr double kMaxReserveSeconds = 3600;  // trust in a file's declared length, for reserving only
constexpr float kHalfPower = 0.70710678f;    // -3 dB

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Seconds given by a caller: a place that is not a number is the start.
double Finite(double seconds) { return std::isfinite(seconds) ? seconds : 0.0; }

// The smallest power of two frames that lasts kBufferSeconds at `rate`.
int BufferFrames(int rate) {
    // At 48000 Hz, 0.02 s is 960 frames, so 256 doubles to 512 and then to 1024.
    int frames = 256;
    while (frames < rate * kBufferSeconds) frames *= 2;
    return frames;
}

struct Gains {
    float left, right;
};

// How one channel of a declared layout reaches the two sides.
Gains GainsOf(int position) {
    switch (position) {
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
    case SF_CHANNEL_MAP_TOP_REAR_LEFT: return {1, 0};
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
    case SF_CHANNEL_MAP_SIDE_RIGHT:
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT: return {0, 1};
    case SF_CHANNEL_MAP_LFE: return {0, 0};
    default: return {kHalfPower, kHalfPower};  // centres, mono and what has no side
    }
}

// Each channel's gains to the two sides of `file`.
std::vector<Gains> Mixdown(SNDFILE* file, int channels) {
    if (channels == 1) return {{1, 1}};
    std::vector<Gains> gains(channels, Gains{0, 0});
    std::vector<int> layout(channels);
    // Only files with more than two channels and a declared map are mixed by position. Stereo
    // files, and wider files without a map, send channel 0 to the left and channel 1 to the right,
    // and drop every other channel, whose gains stay zero.
    if (channels > 2 &&
        sf_command(file, SFC_GET_CHANNEL_MAP_INFO, layout.data(), static_cast<int>(layout.size() * sizeof(int))) ==
            SF_TRUE) {
        float left = 0, right = 0;
        for (int c = 0; c < channels; ++c) {
            gains[c] = GainsOf(layout[c]);
            left += gains[c].left;
            right += gains[c].right;
        }
        // A side whose gains sum above 1 is scaled down to sum to 1. For 5.1 (L, R, C, LFE, Ls,
        // Rs) the left sum is 1 + 0.707 + 1 = 2.707, so each left gain is divided by 2.707.
        for (Gains& g : gains) {
            if (left > 1) g.left /= left;
            if (right > 1) g.right /= right;
        }
    } else {
        gains[0] = {1, 0};
        gains[1] = {0, 1};
    }
    return gains;
}

}  // namespace

bool DecodeMusic(const std::string& path, StereoMusic& music, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = path + ": " + sf_strerror(nullptr);
        return false;
    }
    // After a successful open, every failure goes through this lambda, which also closes the file.
    const auto fail = [&](const std::string& reason) {
        error = path + ": " + reason;
        sf_close(file);
        return false;
    };
    if (info.samplerate <= 0 || info.channels <= 0) return fail("no sample rate or no channels");

    const std::vector<Gains> gains = Mixdown(file, info.channels);
    StereoMusic decoded;
    decoded.rate = info.samplerate;
    // The declared frame count is used only to reserve memory, capped at an hour of frames. The
    // loop itself reads until sf_readf_float returns 0.
    const double reserve = std::min<double>(info.frames, kMaxReserveSeconds * info.samplerate);
    if (reserve > 0) decoded.samples.reserve(2 * static_cast<std::size_t>(reserve));
    std::vector<float> block(static_cast<std::size_t>(kReadFrames) * info.channels);
    for (sf_count_t got; (got = sf_readf_float(file, block.data(), kReadFrames)) > 0;) {
        for (sf_count_t f = 0; f < got; ++f) {
            const float* frame = &block[f * info.channels];
            float left = 0, right = 0;
            for (int c = 0; c < info.channels; ++c) {
                left += frame[c] * gains[c].left;
                right += frame[c] * gains[c].right;
            }
            decoded.samples.push_back(left);
            decoded.samples.push_back(right);
        }
    }
    if (sf_error(file) != SF_ERR_NO_ERROR) return fail(sf_strerror(file));
    sf_close(file);
    music = std::move(decoded);
    return true;
}

// Fills `frames` stereo frames starting at fractional music frame `cursor`, moving `step` music
// frames per output frame, and returns the cursor after them. For example, x = 10.25 gives frame
// 10 plus a quarter of the way to frame 11.
double RenderMusic(const std::vector<float>& stereo, double cursor, double step, float* out, int frames) {
    const std::int64_t count = static_cast<std::int64_t>(stereo.size() / 2);
    // Frames outside the music read as silence. Interpolating past the last frame therefore fades
    // toward zero, and x between -1 and 0 fades in toward frame 0.
    const auto sample = [&](std::int64_t frame, int side) {
        return frame >= 0 && frame < count ? stereo[2 * frame + side] : 0.0f;
    };
    for (int i = 0; i < frames; ++i) {
        const double x = cursor + i * step;
        // Also false for NaN; keeps the conversion below in range.
        if (!(x > -1 && x < static_cast<double>(count))) {
            out[2 * i] = out[2 * i + 1] = 0;
            continue;
        }
        const double whole = std::floor(x);
        const std::int64_t frame = static_cast<std::int64_t>(whole);
        const float t = static_cast<float>(x - whole);
        for (int side = 0; side < 2; ++side) {
            const float a = sample(frame, side);
            out[2 * i + side] = a + (sample(frame + 1, side) - a) * t;
        }
    }
    return cursor + frames * step;
}

// Clearing the anchor freezes At at `position` until the audio callback next hands over audio.
void ListenerClock::Restart(double position) {
    shown_ = base_ = end_ = position;
    anchored_ = false;
}

void ListenerClock::Handed(double end, double latency, double now) {
    end_ = end;
    // Audio handed over reaches the ear one device buffer later, so `end - latency` is what is
    // heard at `now`.
    base_ = end - latency;
    at_ = now;
    anchored_ = true;
}

double ListenerClock::At(double now) {
    if (!anchored_) return shown_;
    // Heard time runs with wall time from the last hand-over but never passes what was handed
    // over. shown_ never moves backwards, so Position does not jump back when a new buffer lands.
    // At base 10.0, 0.005 s later, At gives 10.005 unless end_ is smaller.
    const double heard = std::min(base_ + std::max(0.0, now - at_), end_);
    shown_ = std::max(shown_, heard);
    return shown_;
}

struct MusicPlayer::State {
    // Guards everything below; the audio callback takes it for one buffer.
    std::mutex mutex;
    std::shared_ptr<const StereoMusic> music = std::make_shared<StereoMusic>();  // never null
    double cursor = 0;  // the next frame of the music to hand over
    bool playing = false;
    ListenerClock clock;
    // Rate the device actually opened at; it stays 0 until OpenDevice succeeds, and playing is set
    // only after that.
    double deviceRate = 0;
    double latency = 0;  // seconds

    // The main thread's alone.
    std::string path;
    bool audioStarted = false;  // SDL's audio subsystem is ours to quit
    bool deviceTried = false;
    std::string deviceError;
    SDL_AudioDeviceID device = 0;

    static void SDLCALL Feed(void* user, Uint8* stream, int bytes);
};

// SDL's audio thread: the next buffer of float stereo frames.
void SDLCALL MusicPlayer::State::Feed(void* user, Uint8* stream, int bytes) {
    State& state = *static_cast<State*>(user);
    float* out = reinterpret_cast<float*>(stream);
    // Each stereo frame is two floats: 8192 bytes are 1024 frames.
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    const double now = Now();
    std::lock_guard lock(state.mutex);
    // While paused or with no music, the callback outputs silence and the clock is not fed.
    if (!state.playing || state.music->rate == 0) {
        std::fill(out, out + 2 * frames, 0.0f);
        return;
    }
    const double rate = state.music->rate;
    // The step is music frames per device frame: 48000 Hz music on a 44100 Hz device advances
    // about 1.088 per output frame.
    state.cursor = RenderMusic(state.music->samples, state.cursor, rate / state.deviceRate, out, frames);
    state.clock.Handed(state.cursor / rate, state.latency, now);
}

MusicPlayer::MusicPlayer() : state_(std::make_unique<State>()) {}

MusicPlayer::~MusicPlayer() {
    if (state_->device != 0) SDL_CloseAudioDevice(state_->device);  // waits for the callback to end
    if (state_->audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MusicPlayer::Load(const std::string& path, std::string& error) {
    State& state = *state_;
    state.path = path;
    auto decoded = std::make_shared<StereoMusic>();
    // An empty path reports success and installs a default StereoMusic. A failed decode installs
    // the same default and returns false.
    const bool loaded = path.empty() || DecodeMusic(path, *decoded, error);
    std::shared_ptr<const StereoMusic> music = std::move(decoded);
    {
        std::lock_guard lock(state.mutex);
        // The swap under the lock means the callback sees either the old music or the new; the old
        // pointer ends up in `music` and is released after the lock.
        std::swap(state.music, music);
        state.playing = false;
        state.cursor = 0;
        state.clock.Restart(0);
    }
    return loaded;  // the old music is freed here, outside the lock (or by its last other holder)
}

bool MusicPlayer::Loaded() const {
    std::lock_guard lock(state_->mutex);
    return state_->music->rate > 0;
}

const std::string& MusicPlayer::Path() const { return state_->path; }

std::shared_ptr<const StereoMusic> MusicPlayer::Music() const {
    std::lock_guard lock(state_->mutex);
    return state_->music;
}

double MusicPlayer::Duration() const {
    std::lock_guard lock(state_->mutex);
    const StereoMusic& music = *state_->music;
    return music.rate > 0 ? static_cast<double>(music.Frames()) / music.rate : 0.0;
}

bool MusicPlayer::OpenDevice(std::string& error) {
    State& state = *state_;
    // The device is tried once per player. A failure is remembered and returned on every later
    // call, with no retry.
    if (!state.deviceTried) {
        state.deviceTried = true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            state.deviceError = std::string("audio device: ") + SDL_GetError();
        } else {
            state.audioStarted = true;
            SDL_AudioSpec wanted{};
            {
                std::lock_guard lock(state.mutex);
                // Asking for the music's own rate avoids resampling when the device accepts it.
                // The device is never reopened for later music with another rate; RenderMusic
                // resamples instead.
                wanted.freq = state.music->rate > 0 ? state.music->rate : kDefaultRate;
            }
            wanted.format = AUDIO_F32SYS;
            wanted.channels = 2;
            wanted.samples = static_cast<Uint16>(BufferFrames(wanted.freq));
            wanted.callback = &State::Feed;
            wanted.userdata = &state;
            SDL_AudioSpec obtained{};
            // Format and channels are converted by SDL if the device wants
            // others; another rate is resampled by RenderMusic.
            const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
                nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
            if (device == 0) {
                state.deviceError = std::string("audio device: ") + SDL_GetError();
            } else {
                {
                    std::lock_guard lock(state.mutex);
                    state.deviceRate = obtained.freq;
                    // Latency is one device buffer: 1024 frames at 48000 Hz is about 21 ms.
                    state.latency = static_cast<double>(obtained.samples) / obtained.freq;
                }
                state.device = device;
                // Runs from now on; silence while nothing plays.
                SDL_PauseAudioDevice(device, 0);
            }
        }
    }
    if (state.device == 0) error = state.deviceError;
    return state.device != 0;
}

std::string MusicPlayer::DriverName() const {
    const char* name = state_->audioStarted ? SDL_GetCurrentAudioDriver() : nullptr;
    return name != nullptr ? name : "none";
}

void MusicPlayer::Play(double seconds) {
    seconds = Finite(seconds);
    std::string error;
    // Without music or a device, Play only sets the cursor and clock and leaves playing false, so
    // Position stays at `seconds`.
    const bool sounds = Loaded() && OpenDevice(error);
    std::lock_guard lock(state_->mutex);
    State& state = *state_;
    state.playing = sounds;
    state.cursor = seconds * state.music->rate;
    state.clock.Restart(seconds);
}

void MusicPlayer::Pause() {
    std::lock_guard lock(state_->mutex);
    State& state = *state_;
    if (!state.playing) return;
    // Music handed over but not yet heard is played again on resuming.
    const double heard = state.clock.At(Now());
    state.playing = false;
    state.cursor = heard * state.music->rate;
    state.clock.Restart(heard);
}

void MusicPlayer::Seek(double seconds) {
    seconds = Finite(seconds);
    std::lock_guard lock(state_->mutex);
    State& state = *state_;
    // Seek keeps the playing state. While playing, Position holds at `seconds` until the next
    // buffer is handed over.
    state.cursor = seconds * state.music->rate;
    state.clock.Restart(seconds);
}

bool MusicPlayer::Playing() const {
    std::lock_guard lock(state_->mutex);
    return state_->playing;
}

double MusicPlayer::Position() const {
    const double now = Now();
    std::lock_guard lock(state_->mutex);
    return state_->clock.At(now);
}

double MusicPlayer::Latency() const {
    std::lock_guard lock(state_->mutex);
    return state_->latency;
}

}  // namespace fxhost::studio
