// Jolts a CamReader's camera along (X, Y, Z), dying away over the interval:
// the full vector at phase 0, nothing at phase 1, fastest near the end.
#pragma once

#include "CameraModifier.h"

namespace fx {

class CamPulse final : public CameraModifier<CamPulse> {
public:
    static std::span<const ParameterBinding<CamPulse>> Parameters();

    const char* GetName() override { return "CamPulse"; }
    void Init(SystemHandler*) override {}
    void Render(SystemHandler* host, float time, float phase) override;

    float X = 0, Y = 0, Z = 0;  // the pulse vector, engine units
};

// The share of the vector applied at `phase`: 1 - phase^2.2. NaN for a
// negative phase.
float PulseStrength(float phase);

}  // namespace fx
