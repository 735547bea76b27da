// One frame of a camera chain: a CamReader playing a path, then a CamNoise
// (three 4-octave noise sums) and a CamPulse moving its camera, against a host
// that does nothing.
#include <benchmark/benchmark.h>

#include <cmath>

#include "camera/CamNoise.h"
#include "camera/CamPulse.h"
#include "camera/CamReader.h"
#include "camera/CameraFileFixture.h"
#include "camera/Noise.h"
#include "support/RecordingHost.h"

namespace {

using namespace fx;

// 250 frames (10 s at 25 Hz) turning about the vertical and moving sideways.
test::Bytes PathFile() {
    std::vector<CameraFrame> frames;
    for (int i = 0; i < 250; ++i) {
        const float angle = 0.01f * i;
        frames.push_back(test::Frame(1, {std::cos(angle), 0, 0, std::sin(angle)}, {0.1f * i, 2, -10}));
    }
    return test::CameraFileBytes(frames);
}

void CameraChainFrame(benchmark::State& state) {
    const test::TempFile file(PathFile());
    test::RecordingHost host;
    host.recording = false;
    CamReader reader;
    CamNoise noise;
    CamPulse pulse;
    reader.SetParameter("File", {file.path(), nullptr});
    noise.SetParameter("Amp", {"0.5", nullptr});
    pulse.SetParameter("Y", {"1", nullptr});
    for (Effect* modifier : std::initializer_list<Effect*>{&noise, &pulse}) {
        modifier->SetParameter("CamReader", {"", &reader});
        modifier->SetParameter("SystemHandler", {"", &host});
    }
    Effect* effects[] = {&reader, &noise, &pulse};
    for (Effect* effect : effects) effect->Init(&host);
    if (!reader.path.Loaded()) state.SkipWithError("camera file not loaded");

    float time = 0;
    for (auto _ : state) {
        const float phase = time * 0.1f;
        for (Effect* effect : effects) effect->Render(&host, time, phase);
        benchmark::DoNotOptimize(reader.camera->matrix);
        time += 0.02f;
        if (time > 10) time = 0;
    }
    reader.Close(&host);
}
BENCHMARK(CameraChainFrame);

void FractalNoise4(benchmark::State& state) {
    InitNoise();
    float z = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FractalNoise(1.3f, -2.7f, z, 4));
        z += 0.37f;
        if (z > 1000) z = 0;
    }
}
BENCHMARK(FractalNoise4);

}  // namespace

BENCHMARK_MAIN();
