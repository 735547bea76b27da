// Shakes a CamReader's camera with fractal noise sampled at the camera's own
// x and y and at time x 50, fading in over [0, TIn] and out over [TOut, 1] of
// the interval. Each of the three axes reads the noise at its own time offset.
#pragma once

#include "CameraModifier.h"

namespace fx {

class CamNoise final : public CameraModifier<CamNoise> {
public:
    static std::span<const ParameterBinding<CamNoise>> Parameters();

    const char* GetName() override { return "CamNoise"; }
    // Refills the module-wide noise table (shared by every CamNoise).
    void Init(SystemHandler*) override;
    void Render(SystemHandler* host, float time, float phase) override;

    float Amp = 0;     // largest offset, engine units
    float TIn = 0.2f;  // end of the fade-in, fraction of the interval
    float TOut = 0.8f; // start of the fade-out, fraction of the interval
};

// The shake's strength at `phase`, 0 to 1. A fade-in or fade-out no longer
// than 0.01 is skipped; while phase < TIn the fade-in rules, even past TOut.
float NoiseFade(float phase, float tIn, float tOut);

}  // namespace fx
