#include "Noise.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "plugin/Engine.h"
#include "plugin/NoiseSeed.h"
#include "plugin/Truncate.h"

#if defined(_WIN32)
#  include <windows.h>
#endif

namespace fx {
namespace {

// The lattice's hash: a fixed permutation of 0..255. Changing it changes every
// recorded shake.
constexpr std::uint8_t kPermutation[256] = {
    225, 155, 210, 108, 175, 199, 221, 144, 203, 116, 70, 213, 69, 158, 33, 252,
    5, 82, 173, 133, 222, 139, 174, 27, 9, 71, 90, 246, 75, 130, 91, 191,
    169, 138, 2, 151, 194, 235, 81, 7, 25, 113, 228, 159, 205, 253, 134, 142,
    248, 65, 224, 217, 22, 121, 229, 63, 89, 103, 96, 104, 156, 17, 201, 129,
    36, 8, 165, 110, 237, 117, 231, 56, 132, 211, 152, 20, 181, 111, 239, 218,
    170, 163, 51, 172, 157, 47, 80, 212, 176, 250, 87, 49, 99, 242, 136, 189,
    162, 115, 44, 43, 124, 94, 150, 16, 141, 247, 32, 10, 198, 223, 255, 72,
    53, 131, 84, 57, 220, 197, 58, 50, 208, 11, 241, 28, 3, 192, 62, 202,
    18, 215, 153, 24, 76, 41, 15, 179, 39, 46, 55, 6, 128, 167, 23, 188,
    106, 34, 187, 140, 164, 73, 112, 182, 244, 195, 227, 13, 35, 77, 196, 185,
    26, 200, 226, 119, 31, 123, 168, 125, 249, 68, 183, 230, 177, 135, 160, 180,
    12, 1, 243, 148, 102, 166, 38, 238, 251, 37, 240, 126, 64, 74, 161, 40,
    184, 149, 171, 178, 101, 66, 29, 59, 146, 61, 254, 107, 42, 86, 154, 4,
    236, 232, 120, 21, 233, 209, 45, 98, 193, 114, 78, 19, 206, 14, 118, 127,
    48, 79, 147, 85, 30, 207, 219, 54, 88, 234, 190, 122, 95, 67, 143, 109,
    137, 214, 145, 93, 92, 100, 245, 0, 216, 186, 60, 83, 105, 97, 204, 52,};

constexpr std::array<std::uint8_t, 512> DoubledPermutation() {
    std::array<std::uint8_t, 512> doubled{};
    for (std::size_t i = 0; i < 512; ++i) doubled[i] = kPermutation[i % 256];
    return doubled;
}

constexpr std::array<std::uint8_t, 512> kNoisePermutation = DoubledPermutation();

// Module-wide: refilled by every CamNoise Init, read by every CamNoise Render.
std::array<float, 256> gNoiseValues{};

std::uint32_t CalendarSeconds() { return static_cast<std::uint32_t>(std::time(nullptr)); }

noise_internal::SeedClock gSeedClock = &CalendarSeconds;

// The number the host pinned in the environment, if it holds one.
std::optional<std::uint32_t> PinnedSeed() {
#if defined(_WIN32)
    // The process environment, not the C runtime's copy that getenv reads:
    // SetEnvironmentVariableA never reaches that copy.
    std::string text(16, '\0');
    DWORD length = GetEnvironmentVariableA(kNoiseSeedVariable, text.data(), static_cast<DWORD>(text.size()));
    if (length >= text.size()) {  // too long for the buffer: length counts the terminator
        text.resize(length);
        length = GetEnvironmentVariableA(kNoiseSeedVariable, text.data(), length);
        if (length >= text.size()) return std::nullopt;  // changed meanwhile
    }
    text.resize(length);  // 0 when unset
    return noise_internal::ParseSeed(text);
#else
    const char* text = std::getenv(kNoiseSeedVariable);
    return text != nullptr ? noise_internal::ParseSeed(text) : std::nullopt;
#endif
}

// Linear congruential generator with 32-bit state; draws 0..32767 from bits 16-30.
class Random {
public:
    explicit Random(std::uint32_t start) : state_(start) {}
    std::uint32_t Next() {
        state_ = state_ * 214013u + 2531011u;
        return (state_ >> 16) & 0x7FFF;
    }

private:
    std::uint32_t state_;
};

float Corner(std::int32_t x, std::int32_t y, std::int32_t z) {
    const auto& p = kNoisePermutation;
    return gNoiseValues[p[p[p[z] + y] + x]];
}

// Lattice cell of a coordinate: floor, so the fraction lies in [0, 1) and the
// blend is continuous across cell borders. Saturates far outside the int range.
std::int32_t Cell(float coordinate) { return TruncateToInt(std::floor(coordinate)); }

}  // namespace

void InitNoise() {
    constexpr float kInverseRange = 3.0518509e-5f;  // 1 / 32767
    const std::optional<std::uint32_t> pinned = PinnedSeed();
    Random random(pinned ? *pinned : gSeedClock());
    for (float& value : gNoiseValues)
        value = 1 - 2 * (static_cast<float>(random.Next()) * kInverseRange);
    VorlamInitTables(1024);
}

float LatticeNoise(float x, float y, float z) {
    const std::int32_t ix = Cell(x), iy = Cell(y), iz = Cell(z);
    const float fx = x - static_cast<float>(ix);
    const float fy = y - static_cast<float>(iy);
    const float fz = z - static_cast<float>(iz);
    // Corner indices up to 256; the doubled permutation covers sums up to 511.
    const std::int32_t x0 = ix & 255, y0 = iy & 255, z0 = iz & 255;
    const std::int32_t x1 = x0 + 1, y1 = y0 + 1, z1 = z0 + 1;

    const auto plane = [&](std::int32_t zc) {
        const float row0 = (1 - fx) * Corner(x0, y0, zc) + fx * Corner(x1, y0, zc);
        const float row1 = (1 - fx) * Corner(x0, y1, zc) + fx * Corner(x1, y1, zc);
        return (1 - fy) * row0 + fy * row1;
    };
    return (1 - fz) * plane(z0) + fz * plane(z1);
}

float FractalNoise(float x, float y, float z, std::uint32_t octaves) {
    float sum = 0;
    float weight = 1;
    for (std::uint32_t octave = 0; octave < octaves; ++octave) {
        x *= 2;
        y *= 2;
        z *= 2;
        sum += LatticeNoise(x, y, z) * weight;
        weight *= 0.5f;
    }
    if (sum < -1) return -1;
    if (sum > 1) return 1;
    return sum;
}

namespace noise_internal {

std::optional<std::uint32_t> ParseSeed(std::string_view text) {
    // from_chars takes no blank or '+', and no '-' for an unsigned type.
    std::uint32_t pinned = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, pinned);
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return pinned;
}

SeedClock SetSeedClock(SeedClock clock) {
    const SeedClock previous = gSeedClock;
    gSeedClock = clock != nullptr ? clock : &CalendarSeconds;
    return previous;
}

void ResetNoise() { gNoiseValues.fill(0); }

std::span<const float, 256> Values() { return gNoiseValues; }

std::span<const std::uint8_t, 512> Permutation() { return kNoisePermutation; }

}  // namespace noise_internal
}  // namespace fx
