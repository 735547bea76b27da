#include "CamPulse.h"

#include <cmath>

namespace fx {
namespace {

constexpr ParameterBinding<CamPulse> kCamPulseParameters[] = {
    kTStart<CamPulse>,
    kTEnd<CamPulse>,
    kPriority<CamPulse>,
    kModifierHost<CamPulse>,
    kModifierDebug<CamPulse>,
    kModifierReader<CamPulse>,
    {"X", &CamPulse::X},
    {"Y", &CamPulse::Y},
    {"Z", &CamPulse::Z},
};

}  // namespace

std::span<const ParameterBinding<CamPulse>> CamPulse::Parameters() { return kCamPulseParameters; }

float PulseStrength(float phase) {
    // The exponent is the float 2.2; the power is taken in double precision.
    return static_cast<float>(1 - std::pow(static_cast<double>(phase), static_cast<double>(2.2f)));
}

void CamPulse::Render(SystemHandler* renderHost, float, float phase) {
    CameraRecord* camera = Camera(renderHost);
    if (camera == nullptr) return;
    const float k = PulseStrength(phase);
    // Before the interval (phase < 0) the power has no value; a NaN step would
    // stay in a flown camera for good.
    if (std::isnan(k)) return;
    VorlamMatrixTranslate(&camera->matrix, X * k, Y * k, Z * k);
}

}  // namespace fx
