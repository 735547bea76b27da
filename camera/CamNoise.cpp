/*
 * Shakes a camera: Render takes the camera's world position, samples four-octave fractal noise
 * there at three time offsets (one per axis), and translates the camera matrix by those values
 * times Amp and a phase fade. Init calls InitNoise before any Render samples it, and Render does
 * nothing without a camera.
 */
#include "CamNoise.h"

#include <cmath>

#include "Noise.h"

namespace fx {
namespace {

constexpr ParameterBinding<CamNoise> kCamNoiseParameters[] = {
    kTStart<CamNoise>,
    kTEnd<CamNoise>,
    kPriority<CamNoise>,
    kModifierHost<CamNoise>,
    kModifierDebug<CamNoise>,
    kModifierReader<CamNoise>,
    {"Amp", &CamNoise::Amp},
    {"TIn", &CamNoise::TIn},
    {"TOut", &CamNoise::TOut},
};

constexpr std::uint32_t kOctaves = 4;
constexpr float kNoiseRate = 50;  // noise-time units per second
// Time offsets that decorrelate the three axes.
constexpr float kOffsetY = 123, kOffsetZ = 234;

}  // namespace

std::span<const ParameterBinding<CamNoise>> CamNoise::Parameters() { return kCamNoiseParameters; }

float NoiseFade(float phase, float tIn, float tOut) {
    constexpr float kShortest = 0.01f;
    if (std::fabs(tIn) > kShortest && phase < tIn) return phase / tIn;
    if (std::fabs(1 - tOut) > kShortest && phase > tOut) return (1 - phase) / (1 - tOut);
    return 1;
}

void CamNoise::Init(SystemHandler*) { InitNoise(); }

void CamNoise::Render(SystemHandler* renderHost, float time, float phase) {
    CameraRecord* camera = Camera(renderHost);
    if (camera == nullptr) return;
    // The camera's position: the origin of camera space, taken back to the world.
    Matrix toWorld = camera->matrix;
    VorlamMatrixInvert(&toWorld);
    const Point3 eye = Point3{0, 0, 0} * toWorld;

    const float fade = NoiseFade(phase, TIn, TOut);
    const float s = time * kNoiseRate;
    const float dx = FractalNoise(eye.x, eye.y, s, kOctaves) * fade * Amp;
    const float dy = FractalNoise(eye.x, eye.y, s + kOffsetY, kOctaves) * fade * Amp;
    const float dz = FractalNoise(eye.x, eye.y, s + kOffsetZ, kOctaves) * fade * Amp;
    VorlamMatrixTranslate(&camera->matrix, dx, dy, dz);
}

}  // namespace fx
