/*
 * Tests the seeded lattice noise. InitNoise fills a table of floats in [-1, 1] from a generator
 * seeded either by a clock or by a seed pinned in an environment variable, and LatticeNoise and
 * FractalNoise sample that table through a permutation. The fixture installs a clock that answers
 * gClockSeed and clears the pinned variable around each test, then restores both, so each table
 * depends only on what the test sets. Corner repeats the permutation lookup by hand, so samples
 * and blends can be checked against single corner values. Tests call InitNoise before sampling,
 * and after ResetNoise every sample is zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "camera/Noise.h"
#include "plugin/NoiseSeed.h"

namespace fx {
namespace {

namespace internal = noise_internal;

// What the test's clock answers.
std::uint32_t gClockSeed = 1;

class NoiseTest : public ::testing::Test {
protected:
    // The clock answers gClockSeed, and no seed is pinned unless a test pins one.
    void SetUp() override {
        gClockSeed = 1;
        // SetSeedClock returns the clock it replaces, and TearDown puts that clock back.
        previous_ = internal::SetSeedClock([] { return gClockSeed; });
        // A seed pinned in the shell is saved before it is cleared, so it cannot change these
        // tables and is restored afterwards.
        if (const char* pinned = std::getenv(kNoiseSeedVariable)) outside_ = pinned;
        unsetenv(kNoiseSeedVariable);
    }
    void TearDown() override {
        internal::SetSeedClock(previous_);
        if (outside_) setenv(kNoiseSeedVariable, outside_->c_str(), 1);
        else unsetenv(kNoiseSeedVariable);
    }

    static float Corner(int x, int y, int z) {
        const auto p = internal::Permutation();
        // Masking with 255 wraps negative and large coordinates (-1 & 255 is 255). Each nested
        // lookup adds the next axis to an entry below 256, so an index reaches at most 255 + 255 =
        // 510, which the doubled permutation covers.
        return internal::Values()[p[p[p[z & 255] + (y & 255)] + (x & 255)]];
    }

    // A copy is taken because the next InitNoise overwrites the values, and two seeds' tables must
    // be compared afterwards.
    static std::array<float, 256> Table() {
        std::array<float, 256> table{};
        std::ranges::copy(internal::Values(), table.begin());
        return table;
    }

private:
    internal::SeedClock previous_ = nullptr;
    std::optional<std::string> outside_;
};

TEST_F(NoiseTest, TableComesFromTheSeededGenerator) {
    InitNoise();
    // The generator's first draws when it starts from 1.
    const int draws[] = {41, 18467, 6334, 26500, 19169};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(internal::Values()[i], 1 - 2 * (static_cast<float>(draws[i]) * 3.0518509e-5f)) << i;
    for (float value : internal::Values()) {
        EXPECT_GE(value, -1);
        EXPECT_LE(value, 1);
    }
    // A different clock value must change the first entry, which shows the clock's value reaches
    // the generator.
    internal::SetSeedClock([] { return 2u; });
    InitNoise();
    EXPECT_NE(internal::Values()[0], 1 - 2 * (41 * 3.0518509e-5f));
}

TEST_F(NoiseTest, PinnedSeedIsDecimalDigitsAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> seed;
    };
    const Case cases[] = {
        {"0", 0u}, {"7", 7u}, {"007", 7u}, {"4294967295", 4294967295u}, {"000000000000000000004", 4u},
        {"", std::nullopt}, {"4294967296", std::nullopt}, {"99999999999999999999", std::nullopt},
        {"-1", std::nullopt}, {"+1", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
        {"1\n", std::nullopt}, {"1e3", std::nullopt}, {"0x10", std::nullopt}, {"1.0", std::nullopt},
        {"clock", std::nullopt},
    };
    // Only plain decimal digits whose value fits in 32 bits pin a seed, and leading zeros are
    // allowed. Signs, spaces, a newline, exponents, hex, a decimal point, empty text and anything
    // above 4294967295 pin nothing.
    for (const Case& c : cases) EXPECT_EQ(internal::ParseSeed(c.text), c.seed) << '"' << c.text << '"';
}

TEST_F(NoiseTest, SeedPinnedInTheEnvironmentReplacesTheClockAtEachInit) {
    gClockSeed = 7;
    InitNoise();
    const auto seven = Table();
    gClockSeed = 8;
    InitNoise();
    const auto eight = Table();
    ASSERT_NE(seven, eight);

    gClockSeed = 1;
    // The clock now answers 1, so getting clock 7's table back shows the pinned text wins over the
    // clock.
    setenv(kNoiseSeedVariable, "7", 1);
    InitNoise();
    EXPECT_EQ(Table(), seven);
    setenv(kNoiseSeedVariable, "0008", 1);  // read again at every InitNoise
    InitNoise();
    EXPECT_EQ(Table(), eight);
    // A text that pins nothing leaves the clock in charge.
    gClockSeed = 7;
    // Each junk text must give clock 7's table, not 8's. 4294967304 is 2^32 + 8, so it must not
    // wrap around to 8.
    for (const char* junk : {"", "-8", "8 ", "4294967304"}) {
        setenv(kNoiseSeedVariable, junk, 1);
        InitNoise();
        EXPECT_EQ(Table(), seven) << '"' << junk << '"';
    }
}

TEST_F(NoiseTest, PermutationIsStoredTwice) {
    const auto p = internal::Permutation();
    EXPECT_EQ(p[0], 225);
    EXPECT_EQ(p[255], 52);
    std::array<int, 256> seen{};
    for (int i = 0; i < 256; ++i) {
        // Entry i must equal entry i + 256. The counts in seen then show that the first half holds
        // each value 0 to 255 exactly once.
        EXPECT_EQ(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(i + 256)]);
        ++seen[p[static_cast<std::size_t>(i)]];
    }
    for (int count : seen) EXPECT_EQ(count, 1);
}

TEST_F(NoiseTest, EverySampleIsZeroBeforeTheTableIsFilled) {
    internal::ResetNoise();
    for (float x : {0.0f, 0.3f, -7.25f, 1000.5f}) {
        // This holds for the fractal sum with 4 octaves as well as for a single lattice sample.
        EXPECT_EQ(LatticeNoise(x, x * 2, x * 3), 0);
        EXPECT_EQ(FractalNoise(x, x * 2, x * 3, 4), 0);
    }
}

TEST_F(NoiseTest, ZeroOctavesGiveZero) {
    InitNoise();
    EXPECT_EQ(FractalNoise(0.3f, 0.6f, 0.9f, 0), 0);
}

TEST_F(NoiseTest, IntegerCoordinatesGiveTheCornerValueExactly) {
    InitNoise();
    const int points[][3] = {{0, 0, 0}, {1, 2, 3}, {255, 255, 255}, {-1, -2, -3}, {300, -40, 7}};
    // At integer inputs the fraction is 0, so the sample must equal one corner exactly. For
    // example, 300 wraps to 44 and -1 wraps to 255.
    for (const auto& p : points)
        EXPECT_EQ(LatticeNoise(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])),
                  Corner(p[0], p[1], p[2]))
            << p[0] << ' ' << p[1] << ' ' << p[2];
}

TEST_F(NoiseTest, BlendsBetweenTheCornersBelowAndAbove) {
    InitNoise();
    // Fractions in [0, 1) from floor: 2.75 lies between corners 2 and 3, -0.75 between -1 and 0.
    EXPECT_FLOAT_EQ(LatticeNoise(2.75f, 5, 9), 0.25f * Corner(2, 5, 9) + 0.75f * Corner(3, 5, 9));
    // -0.75 floors to -1, leaving a fraction of 0.25, so the lower corner takes 1 - 0.25 = 0.75 of
    // the weight.
    EXPECT_FLOAT_EQ(LatticeNoise(-0.75f, 5, 9), 0.75f * Corner(-1, 5, 9) + 0.25f * Corner(0, 5, 9));
    EXPECT_FLOAT_EQ(LatticeNoise(4, 5.5f, 9), 0.5f * Corner(4, 5, 9) + 0.5f * Corner(4, 6, 9));
    EXPECT_FLOAT_EQ(LatticeNoise(4, 5, 8.25f), 0.75f * Corner(4, 5, 8) + 0.25f * Corner(4, 5, 9));
}

TEST_F(NoiseTest, IsContinuousAcrossHalfIntegers) {
    InitNoise();
    // A step of 2e-3 across each half integer may change the sample by at most 1e-2.
    for (float x : {0.5f, 2.5f, -3.5f, 100.5f})
        EXPECT_NEAR(LatticeNoise(x - 1e-3f, 1.5f, 2.5f), LatticeNoise(x + 1e-3f, 1.5f, 2.5f), 1e-2) << x;
}

TEST_F(NoiseTest, RepeatsEvery256UnitsOnEachAxis) {
    InitNoise();
    const float points[][3] = {{0.25f, 1.5f, 2.75f}, {-1, 3.5f, 0.5f}, {10.5f, -20.25f, 7}};
    for (const auto& p : points) {
        const float at = LatticeNoise(p[0], p[1], p[2]);
        // Adding 256 leaves the masked corners and the fractions unchanged, so the results are
        // compared for exact equality.
        EXPECT_EQ(LatticeNoise(p[0] + 256, p[1], p[2]), at);
        EXPECT_EQ(LatticeNoise(p[0], p[1] + 256, p[2]), at);
        EXPECT_EQ(LatticeNoise(p[0], p[1], p[2] - 256), at);
    }
}

TEST_F(NoiseTest, FractalSumDoublesTheFrequencyAndHalvesTheWeightPerOctave) {
    InitNoise();
    const float x = 0.3f, y = 1.7f, z = 4.1f;
    // Even one octave already samples at twice the coordinates.
    EXPECT_EQ(FractalNoise(x, y, z, 1), LatticeNoise(2 * x, 2 * y, 2 * z));
    const float two = LatticeNoise(2 * x, 2 * y, 2 * z) + LatticeNoise(4 * x, 4 * y, 4 * z) * 0.5f;
    // The two-octave sum, 1 + 0.5 of the weights, can pass beyond 1, so the expected value is
    // clamped to [-1, 1].
    EXPECT_EQ(FractalNoise(x, y, z, 2), std::fmax(-1.0f, std::fmin(1.0f, two)));
    for (int i = 0; i < 2000; ++i) {
        const float v = FractalNoise(i * 0.37f, i * -0.11f, i * 0.05f, 4);
        ASSERT_GE(v, -1);
        ASSERT_LE(v, 1);
    }
}

TEST_F(NoiseTest, CoordinatesFarOutsideTheLatticeStayDefined) {
    InitNoise();
    // These coordinates lie beyond the 32-bit int range or are infinite, and the test accepts NaN
    // or any value in [-1, 1].
    for (float x : {3e9f, -3e9f, INFINITY}) {
        const float v = FractalNoise(x, 0, 0, 4);
        EXPECT_TRUE(std::isnan(v) || (v >= -1 && v <= 1)) << x;
    }
}

}  // namespace
}  // namespace fx
