// The music's waveform for the track editor: peak and RMS per bin, levels that
// agree, and the file decoded on a thread of its own.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "host/studio/live/Waveform.h"

namespace fxhost::studio {
namespace {

// 44.1 kHz, so that the 1 ms bins split the frames unevenly (44 and 45):
// 1 s of 0.5 left and -0.5 right, 1 s of a square wave of 0.8 on the left
// alone, 1 s of silence.
StereoMusic ThreeSeconds() {
    StereoMusic music;
    music.rate = 44100;
    for (int i = 0; i < 3 * music.rate; ++i) {
        const int second = i / music.rate;
        const float left = second == 0 ? 0.5f : second == 1 ? (i % 2 == 0 ? 0.8f : -0.8f) : 0.0f;
        const float right = second == 0 ? -0.5f : 0.0f;
        music.samples.push_back(left);
        music.samples.push_back(right);
    }
    return music;
}

TEST(Waveform, PeakAndRmsOfAKnownSignal) {
    const Waveform wave(ThreeSeconds());
    EXPECT_DOUBLE_EQ(wave.Duration(), 3.0);
    const float square = std::sqrt(0.64f / 2);  // one side at 0.8, the other silent
    const struct {
        double from, to;
        float peak, rms;
    } cases[] = {
        {0, 1, 0.5f, 0.5f},           {0.2503, 0.2517, 0.5f, 0.5f},  // a bin or two of 44 or 45 frames
        {1, 2, 0.8f, square},         {2, 3, 0, 0},
        {0.5, 1.5, 0.8f, std::sqrt((0.25f + 0.32f) / 2)},            // half and half
        {-1, 0.5, 0.5f, 0.5f},        {2.5, 10, 0, 0},                // clamped to the music
        {4, 5, 0, 0},                 {1, 1, 0, 0},                   // outside; nothing
        {0, 3, 0.8f, std::sqrt((0.25f + 0.32f) / 3)},
    };
    for (const auto& c : cases) {
        const WaveSummary s = wave.Over(c.from, c.to);
        EXPECT_FLOAT_EQ(s.peak, c.peak) << c.from << " to " << c.to;
        EXPECT_NEAR(s.rms, c.rms, 1e-5) << c.from << " to " << c.to;
    }
    EXPECT_EQ(Waveform().Over(0, 1).peak, 0);  // no music
}

TEST(Waveform, CoarserLevelsAgreeWithTheFinestOverTheirBins) {
    // Noise under a swelling envelope, a little over 70 s: levels up to bins of 65.5 s.
    StereoMusic music;
    music.rate = 22050;
    std::uint32_t seed = 1;
    for (int i = 0; i < 70 * music.rate + 123; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float>(seed >> 8) / static_cast<float>(1 << 24) * 2 - 1;
        const float envelope = 0.5f + 0.5f * std::sin(i * 1e-4f);
        music.samples.push_back(noise * envelope);
        music.samples.push_back(-0.5f * noise * envelope);
    }
    const Waveform wave(music);
    ASSERT_EQ(wave.Levels(), 10);  // 70 001 bins of 1 ms, then 4 to a bin until one is left
    double width = Waveform::kBinSeconds;
    for (int level = 1; level < wave.Levels(); ++level) {
        width *= Waveform::kLevelFactor;
        for (const double bins : {1.0, 3.0}) {
            for (double from = 0; from < wave.Duration(); from += width * 7) {
                const WaveSummary coarse = wave.OverLevel(from, from + bins * width, level);
                const WaveSummary fine = wave.OverLevel(from, from + bins * width, 0);
                EXPECT_EQ(coarse.peak, fine.peak) << "level " << level << " at " << from;
                EXPECT_NEAR(coarse.rms, fine.rms, 1e-5 * fine.rms) << "level " << level << " at " << from;
            }
        }
    }
    // Over mixes levels and gives what the finest bins give, on any edges.
    for (const auto& [from, to] : {std::pair{3.3337, 41.0021}, {0.0005, 69.9999}, {16.384, 32.768}, {12.5, 12.5041},
                                   {65.0, 80.0}}) {
        const WaveSummary mixed = wave.Over(from, to), fine = wave.OverLevel(from, to, 0);
        EXPECT_EQ(mixed.peak, fine.peak) << from << " to " << to;
        EXPECT_NEAR(mixed.rms, fine.rms, 1e-5 * fine.rms) << from << " to " << to;
    }
}

std::string TempPath(const std::string& name) {
    return (std::filesystem::path(::testing::TempDir()) / ("fx_waveform_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// Waits (at most 30 s) for the worker to finish.
void Settle(const MusicWaveform& waveform) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waveform.Working() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(waveform.Working());
}

TEST(MusicWaveform, MadeInTheBackgroundOrSaysWhyNot) {
    const std::string sound = TempPath("tone.wav"), noise = TempPath("noise.ogg");
    {
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open(sound.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        const std::vector<float> half(4000, 0.25f);  // 0.5 s
        sf_writef_float(file, half.data(), static_cast<sf_count_t>(half.size()));
        sf_close(file);
        std::ofstream(noise) << "not music\n";
    }
    // As the studio does: binned from what the player decoded.
    MusicPlayer player;
    MusicWaveform waveform;
    std::string error;
    ASSERT_TRUE(player.Load(sound, error)) << error;
    waveform.Follow(sound, player.Music(), error);
    Settle(waveform);
    ASSERT_NE(waveform.Ready(), nullptr) << waveform.Error();
    EXPECT_DOUBLE_EQ(waveform.Ready()->Duration(), 0.5);
    EXPECT_FLOAT_EQ(waveform.Ready()->Over(0, 0.5).rms, 0.25f);  // mono on both sides

    ASSERT_FALSE(player.Load(noise, error));
    waveform.Follow(noise, player.Music(), error);
    EXPECT_EQ(waveform.Ready(), nullptr);  // the old file's is gone at once
    Settle(waveform);
    EXPECT_EQ(waveform.Ready(), nullptr);
    EXPECT_EQ(waveform.Error().rfind(noise + ": ", 0), 0u) << waveform.Error();

    waveform.Follow("", nullptr, "");  // no music: nothing, and no reason
    EXPECT_EQ(waveform.Ready(), nullptr);
    EXPECT_EQ(waveform.Error(), "");
    std::filesystem::remove(sound);
    std::filesystem::remove(noise);
}

}  // namespace
}  // namespace fxhost::studio
