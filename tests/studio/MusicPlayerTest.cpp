// The studio's music: decoding, the mix into the device's buffers, the
// listener's clock, and the player on SDL's dummy driver (no sound card; its
// clock runs in real time) and disk driver (what was played, in a file).
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/studio/live/MusicPlayer.h"

namespace fxhost::studio {
namespace {

// A path in the temporary folder of this process and test.
std::string TempPath(const std::string& name) {
    return (std::filesystem::path(::testing::TempDir()) /
            ("fx_music_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name))
        .string();
}

void WriteSound(const std::string& path, int format, int rate, int channels, const std::vector<float>& samples,
                const std::vector<int>& layout = {}) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    if (!layout.empty()) {
        EXPECT_EQ(sf_command(file, SFC_SET_CHANNEL_MAP_INFO, const_cast<int*>(layout.data()),
                             static_cast<int>(layout.size() * sizeof(int))),
                  SF_TRUE);
    }
    EXPECT_EQ(sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels)),
              static_cast<sf_count_t>(samples.size() / channels));
    sf_close(file);
}

// The ramp's value at one of its frames: every frame differs and none is
// silent, exact in float; the right side is the negated left.
float RampAt(std::int64_t frame) { return static_cast<float>(frame + 1) / 131072; }

constexpr int kRampRate = 8000;
constexpr int kRampFrames = 10 * kRampRate;

std::string WriteRamp() {
    std::vector<float> samples;
    for (int f = 0; f < kRampFrames; ++f) {
        samples.push_back(RampAt(f));
        samples.push_back(-RampAt(f));
    }
    const std::string path = TempPath("ramp.wav");
    WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRampRate, 2, samples);
    return path;
}

TEST(MusicDecoding, EachFormatDecodesToStereoAtItsRate) {
    constexpr int kRate = 44100;
    const struct {
        const char* name;
        int format;
        int channels;
        bool lossless;
    } cases[] = {
        {"stereo.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, true},
        {"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, true},
        {"stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, true},
        {"stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, false},
        {"mono.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One second of a 441 Hz sine at half scale, the right side at a quarter.
        std::vector<float> samples;
        for (int f = 0; f < kRate; ++f) {
            const float v = 0.5f * static_cast<float>(std::sin(2 * M_PI * 441 * f / kRate));
            samples.push_back(v);
            if (c.channels == 2) samples.push_back(v / 2);
        }
        const std::string path = TempPath(c.name);
        WriteSound(path, c.format, kRate, c.channels, samples);
        StereoMusic music;
        std::string error;
        ASSERT_TRUE(DecodeMusic(path, music, error)) << error;
        EXPECT_EQ(music.rate, kRate);
        // Lossy coders pad the ends (MP3: up to a few frames of 1152).
        EXPECT_NEAR(music.Frames(), kRate, c.lossless ? 0 : 4000);
        float peakLeft = 0, peakRight = 0, apart = 0;
        for (std::int64_t f = 0; f < music.Frames(); ++f) {
            peakLeft = std::max(peakLeft, std::abs(music.samples[2 * f]));
            peakRight = std::max(peakRight, std::abs(music.samples[2 * f + 1]));
            apart = std::max(apart, std::abs(music.samples[2 * f] - music.samples[2 * f + 1]));
        }
        EXPECT_NEAR(peakLeft, 0.5, 0.05);
        EXPECT_NEAR(peakRight, c.channels == 2 ? 0.25 : 0.5, 0.05);
        if (c.channels == 1) {
            EXPECT_EQ(apart, 0) << "mono is the same on both sides";
        }
        std::filesystem::remove(path);
    }
}

TEST(MusicDecoding, MoreChannelsMixByTheirDeclaredLayoutElseKeepTheFirstTwo) {
    const float share = 1 / (1 + 0.70710678f);  // a side: its own channel and the centre at -3 dB
    // One frame each; a WAV file keeps its layout as a speaker mask, so the
    // channels are in the mask's order.
    const struct {
        const char* name;
        int format;
        std::vector<float> frame;
        std::vector<int> layout;
        float left, right;
    } cases[] = {
        {"plain.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, {0.2f, 0.4f, 0.6f}, {}, 0.2f, 0.4f},
        {"centre.wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, {0.2f, 0.4f, 0.6f},
         {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_CENTER},
         (0.2f + 0.6f * 0.70710678f) * share, (0.4f + 0.6f * 0.70710678f) * share},
        // The low frequencies are left out; a side of two channels is halved.
        {"rear.wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, {0.2f, 0.4f, 0.6f, 0.8f},
         {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_LFE, SF_CHANNEL_MAP_REAR_LEFT},
         (0.2f + 0.8f) / 2, 0.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath(c.name);
        WriteSound(path, c.format, 8000, static_cast<int>(c.frame.size()), c.frame, c.layout);
        StereoMusic music;
        std::string error;
        ASSERT_TRUE(DecodeMusic(path, music, error)) << error;
        ASSERT_EQ(music.Frames(), 1);
        EXPECT_NEAR(music.samples[0], c.left, 1e-6);
        EXPECT_NEAR(music.samples[1], c.right, 1e-6);
        std::filesystem::remove(path);
    }
}

TEST(MusicDecoding, UnreadableFilesFailWithTheirPathAndAReason) {
    const std::string text = TempPath("notes.ogg"), empty = TempPath("empty.flac");
    std::ofstream(text) << "not a sound, only text\n";
    std::ofstream{empty};
    StereoMusic music;
    music.rate = 123;  // stays as it was
    for (const std::string& path : {TempPath("missing.ogg"), text, empty}) {
        std::string error;
        EXPECT_FALSE(DecodeMusic(path, music, error));
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_GT(error.size(), path.size() + 2) << error;
        EXPECT_EQ(music.rate, 123);
    }
    std::filesystem::remove(text);
    std::filesystem::remove(empty);
}

TEST(MusicRendering, CopiesInterpolatesAndIsSilentOutsideTheMusic) {
    const std::vector<float> music = {1, -1, 2, -2, 3, -3};  // three stereo frames
    const struct {
        double cursor, step;
        std::vector<float> out;
    } cases[] = {
        {0, 1, {1, -1, 2, -2, 3, -3}},
        {-2, 1, {0, 0, 0, 0, 1, -1, 2, -2}},
        {1, 1, {2, -2, 3, -3, 0, 0, 0, 0}},
        {5, 1, {0, 0, 0, 0}},
        // Between frames, and fading in from silence and out to it.
        {0.5, 0.5, {1.5f, -1.5f, 2, -2, 2.5f, -2.5f, 3, -3, 1.5f, -1.5f, 0, 0}},
        {-0.5, 1, {0.5f, -0.5f, 1.5f, -1.5f}},
        // Another rate: every second frame.
        {0, 2, {1, -1, 3, -3, 0, 0}},
        {NAN, 1, {0, 0}},
        {1e300, 1, {0, 0}},
        {-1e300, 1, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.cursor << " by " << c.step);
        const int frames = static_cast<int>(c.out.size() / 2);
        std::vector<float> out(c.out.size(), 99.0f);
        const double after = RenderMusic(music, c.cursor, c.step, out.data(), frames);
        EXPECT_EQ(out, c.out);
        if (std::isfinite(c.cursor)) {
            EXPECT_DOUBLE_EQ(after, c.cursor + frames * c.step);
        }
    }
}

TEST(ListenerClock, FollowsTheHandOversAtRealSpeedNeverAheadNorBackwards) {
    ListenerClock clock;
    clock.Restart(2);
    EXPECT_EQ(clock.At(100), 2) << "still until music is handed over";
    // 0.1 s handed over at t = 10 to a device 0.1 s behind: heard from 2 s at t = 10.
    clock.Handed(2.1, 0.1, 10);
    EXPECT_DOUBLE_EQ(clock.At(10), 2);
    EXPECT_DOUBLE_EQ(clock.At(10.04), 2.04);
    EXPECT_DOUBLE_EQ(clock.At(10.5), 2.1) << "not past what was handed over";
    EXPECT_DOUBLE_EQ(clock.At(10.04), 2.1) << "a clock read out of order does not go back";
    // A callback shorter than the latency: the listener's place it implies
    // (2.15) is behind the one already given (2.1).
    clock.Handed(2.2, 0.1, 10.5);
    EXPECT_DOUBLE_EQ(clock.At(10.5), 2.1);
    EXPECT_DOUBLE_EQ(clock.At(10.55), 2.15);
    EXPECT_DOUBLE_EQ(clock.At(10.6), 2.2);
    // A seek back is the one way back.
    clock.Restart(-0.5);
    EXPECT_EQ(clock.At(10.7), -0.5);
}

// Chooses SDL's audio driver for the players made after it.
void UseAudioDriver(const char* driver) { ::setenv("SDL_AUDIODRIVER", driver, 1); }

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

TEST(MusicPlayer, LoadReplacesUnloadsAndFailsWithPathAndReason) {
    const std::string ramp = WriteRamp();
    MusicPlayer player;
    std::string error;
    ASSERT_TRUE(player.Load(ramp, error)) << error;
    EXPECT_TRUE(player.Loaded());
    EXPECT_DOUBLE_EQ(player.Duration(), 10.0);
    const std::string missing = TempPath("missing.flac");
    EXPECT_FALSE(player.Load(missing, error));
    EXPECT_EQ(error.rfind(missing + ": ", 0), 0u) << error;
    EXPECT_FALSE(player.Loaded()) << "a failed load holds no music";
    EXPECT_EQ(player.Path(), missing);
    ASSERT_TRUE(player.Load(ramp, error)) << error;
    EXPECT_TRUE(player.Load("", error));
    EXPECT_FALSE(player.Loaded());
    EXPECT_EQ(player.Duration(), 0);
    // Without music nothing plays, but the place is kept.
    player.Play(1.25);
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(player.Position(), 1.25);
    std::filesystem::remove(ramp);
}

TEST(MusicPlayer, PositionRunsInRealTimeWhilePlayingAndHoldsWhilePaused) {
    UseAudioDriver("dummy");
    const std::string ramp = WriteRamp();
    MusicPlayer player;
    std::string error;
    ASSERT_TRUE(player.Load(ramp, error)) << error;
    ASSERT_TRUE(player.OpenDevice(error)) << error;
    EXPECT_EQ(player.DriverName(), "dummy");
    EXPECT_GT(player.Latency(), 0);
    EXPECT_LT(player.Latency(), 0.1);

    player.Play(0.5);
    EXPECT_TRUE(player.Playing());
    EXPECT_GE(player.Position(), 0.5);
    EXPECT_LT(player.Position(), 0.5 + 0.05) << "at once";
    // Read often for a while: it moves and never goes back.
    double last = player.Position();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
        const double now = player.Position();
        ASSERT_GE(now, last);
        last = now;
        Sleep(0.001);
    }
    EXPECT_GT(last, 0.5 + 0.1);
    EXPECT_LT(last, 0.5 + 1.5);

    player.Pause();
    EXPECT_FALSE(player.Playing());
    const double paused = player.Position();
    EXPECT_GE(paused, last);
    Sleep(0.1);
    EXPECT_EQ(player.Position(), paused);

    player.Seek(2.5);
    EXPECT_EQ(player.Position(), 2.5) << "paused: moved at once";
    EXPECT_FALSE(player.Playing());
    player.Play(player.Position());
    player.Seek(-1);
    const double sought = player.Position();
    EXPECT_GE(sought, -1);
    EXPECT_LT(sought, -1 + 0.05) << "playing: moved at once";
    EXPECT_TRUE(player.Playing());
    // Past the end the clock keeps running in silence.
    player.Seek(20);
    Sleep(0.2);
    EXPECT_GT(player.Position(), 20.05);
    std::filesystem::remove(ramp);
}

// Waits, a few seconds at most, until the listener has reached `seconds`:
// the music up to there was handed to the device.
void WaitUntilHeard(const MusicPlayer& player, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (player.Position() < seconds && std::chrono::steady_clock::now() < until) Sleep(0.002);
    ASSERT_GE(player.Position(), seconds);
}

// SDL's disk driver writes each buffer it is given to a file of raw float
// stereo frames; with a delay of 2 ms a buffer (256 frames at 8 kHz, 32 ms),
// it runs about 15 times faster than real time.
TEST(MusicPlayer, SoundsFromThePlaceAskedForWithSilenceBeforeTheStart) {
    const std::string sound = TempPath("played.raw");
    UseAudioDriver("disk");
    ::setenv("SDL_DISKAUDIOFILE", sound.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "2", 1);
    const std::string ramp = WriteRamp();
    {
        MusicPlayer player;
        std::string error;
        ASSERT_TRUE(player.Load(ramp, error)) << error;
        ASSERT_TRUE(player.OpenDevice(error)) << error;
        player.Play(1.5);
        WaitUntilHeard(player, 1.6);
        player.Play(-0.5);
        WaitUntilHeard(player, 0.5);
    }  // the device closes, and its file with it

    std::ifstream in(sound, std::ios::binary);
    std::vector<float> played;
    for (float pair[2]; in.read(reinterpret_cast<char*>(pair), sizeof pair);) played.insert(played.end(), pair, pair + 2);
    const std::int64_t frames = static_cast<std::int64_t>(played.size() / 2);
    const auto silent = [&](std::int64_t f) { return played[2 * f] == 0 && played[2 * f + 1] == 0; };
    // Expects the ramp from `from` at `at` for as long as it lasts; returns
    // the frame after it.
    const auto expectRamp = [&](std::int64_t at, std::int64_t from) {
        std::int64_t f = at;
        for (; f < frames && !silent(f); ++f) {
            if (played[2 * f] != RampAt(from + f - at) || played[2 * f + 1] != -RampAt(from + f - at)) {
                ADD_FAILURE() << "frame " << f << " is " << played[2 * f] << ", not the music's frame "
                              << from + f - at;
                break;
            }
        }
        return f;
    };

    // Silence until it played, then the music from 1.5 s.
    std::int64_t f = 0;
    while (f < frames && silent(f)) ++f;
    ASSERT_LT(f, frames) << "nothing was played";
    f = expectRamp(f, kRampRate * 3 / 2);
    // Then from -0.5 s: half a second of silence, exactly, and the music's start.
    const std::int64_t silenceStart = f;
    while (f < frames && silent(f)) ++f;
    EXPECT_EQ(f - silenceStart, kRampRate / 2);
    ASSERT_LT(f + kRampRate / 4, frames) << "too little was played";
    EXPECT_GE(expectRamp(f, 0) - f, kRampRate / 4);
    std::filesystem::remove(sound);
    std::filesystem::remove(ramp);
}

}  // namespace
}  // namespace fxhost::studio
