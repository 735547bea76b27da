// Three-dimensional value noise on a 256-cell lattice and its fractal sum.
// The random table is module-wide: every CamNoise shares it and each
// InitNoise refills it for all of them. Host thread only; nothing is locked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace fx {

// Refills the random table. The generator starts from the number that the
// environment variable kNoiseSeedVariable (plugin/NoiseSeed.h) holds at the
// moment of the call, when it holds one; otherwise from the clock (std::time).
// Until the first call every sample is 0.
void InitNoise();

// Trilinear blend of the random values at the eight lattice corners around
// (x, y, z). Repeats every 256 units on each axis. Not clamped.
float LatticeNoise(float x, float y, float z);

// Sum of `octaves` lattice samples at 2, 4, 8, ... times the coordinates with
// weights 1, 1/2, 1/4, ..., clamped to [-1, 1]. 0 octaves give 0.
float FractalNoise(float x, float y, float z, std::uint32_t octaves);

// Internal seams for the module's own tests.
namespace noise_internal {
// What a text pins: decimal digits only, within an unsigned 32-bit number;
// else nothing.
std::optional<std::uint32_t> ParseSeed(std::string_view text);
// Where the generator starts when nothing is pinned: by default std::time,
// in seconds, cut to 32 bits.
using SeedClock = std::uint32_t (*)();
// Replaces that clock; returns the previous one. Null restores the default.
SeedClock SetSeedClock(SeedClock clock);
// Puts the random table back to its state before any InitNoise (all 0).
void ResetNoise();
std::span<const float, 256> Values();
// A permutation of 0..255 stored twice, so indices up to 511 need no wrap.
std::span<const std::uint8_t, 512> Permutation();
}  // namespace noise_internal

}  // namespace fx
