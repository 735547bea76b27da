// The track editor's waveform of a five-minute piece: the file decoded and
// binned (what the studio's worker thread does once per music file), the bins
// alone, and a lane's 384 pixel columns summed from them at two zooms (what
// every drawn frame does). The music is generated: a WAV (16-bit) and an Ogg
// Vorbis file of the same five minutes, 44.1 kHz stereo, in the temporary
// folder, removed at the end.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host/studio/live/Waveform.h"

namespace {

using namespace fxhost::studio;

constexpr int kRate = 44100;
constexpr int kSeconds = 300;
constexpr int kColumns = 384;  // a lane of the panel, pixels

// A kick on every beat of 120 bpm under a chord, written by libsndfile.
std::string Generate(const std::string& name, int format) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("fx_waveform_bench_" + std::to_string(::getpid()) + name)).string();
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return {};
    std::vector<float> block(2 * kRate);
    for (int second = 0; second < kSeconds; ++second) {
        for (int i = 0; i < kRate; ++i) {
            const double t = second + static_cast<double>(i) / kRate, beat = std::fmod(t, 0.5);
            const double kick = std::exp(-beat * 30) * std::sin(2 * M_PI * 55 * beat);
            const double chord = 0.15 * (std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277.2 * t));
            block[2 * i] = static_cast<float>(0.6 * kick + chord);
            block[2 * i + 1] = static_cast<float>(0.6 * kick - chord);
        }
        sf_writef_float(file, block.data(), kRate);
    }
    sf_close(file);
    return path;
}

struct Files {
    std::string wav = Generate(".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string ogg = Generate(".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    ~Files() {
        std::filesystem::remove(wav);
        std::filesystem::remove(ogg);
    }
};

const Files& Music() {
    static const Files files;
    return files;
}

void DecodeAndBin(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        StereoMusic music;
        std::string error;
        if (!DecodeMusic(path, music, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const Waveform waveform(music);
        benchmark::DoNotOptimize(waveform.Levels());
    }
}
void FiveMinutesWavDecodedAndBinned(benchmark::State& state) { DecodeAndBin(state, Music().wav); }
void FiveMinutesOggDecodedAndBinned(benchmark::State& state) { DecodeAndBin(state, Music().ogg); }
BENCHMARK(FiveMinutesWavDecodedAndBinned)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FiveMinutesOggDecodedAndBinned)->Unit(benchmark::kMillisecond)->Iterations(3);

void FiveMinutesBinned(benchmark::State& state) {
    StereoMusic music;
    std::string error;
    if (!DecodeMusic(Music().wav, music, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        const Waveform waveform(music);
        benchmark::DoNotOptimize(waveform.Levels());
    }
}
BENCHMARK(FiveMinutesBinned)->Unit(benchmark::kMillisecond);

// One lane's columns over `span` seconds (the whole piece, or one beat).
void LaneColumns(benchmark::State& state) {
    StereoMusic music;
    std::string error;
    if (!DecodeMusic(Music().wav, music, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const Waveform waveform(music);
    const double span = state.range(0) == 0 ? kSeconds : 0.5;
    const double perColumn = span / kColumns;
    for (auto _ : state) {
        float peak = 0;
        for (int c = 0; c < kColumns; ++c) peak += waveform.Over(100 + c * perColumn, 100 + (c + 1) * perColumn).peak;
        benchmark::DoNotOptimize(peak);
    }
}
BENCHMARK(LaneColumns)->Arg(0)->Arg(1)->ArgNames({"beat"})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
