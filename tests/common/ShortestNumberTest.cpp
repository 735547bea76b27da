// The shortest text of a number: its forms, and that each reader takes it
// back as the very number, floats read as doubles included.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <string>

#include "common/CameraKeys.h"
#include "common/ShortestNumber.h"

namespace {

using fxcommon::ShortestDoubleText;
using fxcommon::ShortestFloatText;
using fxcommon::ShortestText;

// Its shortest text, 7.038531e-26, read as a double rounds to the next float up.
constexpr float kRoundsTwice = 7.038531e-26f;

float ReadAsDoubleThenFloat(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

TEST(ShortestNumber, TomlForms) {
    const struct {
        double value;
        const char* text;
    } doubles[] = {
        {16, "16"},
        {4.48, "4.48"},
        {-0.0, "-0"},
        {1e22, "1e22"},
        {2.5e-8, "2.5e-8"},
        {123456789012345, "123456789012345"},        // 15 digits: a TOML integer
        {1234567890123456, "1.234567890123456e15"},  // 16: past that, the exponent form
    };
    for (const auto& c : doubles) EXPECT_EQ(ShortestDoubleText(c.value), c.text) << c.value;
    EXPECT_EQ(ShortestFloatText(0.3f), "0.3");
    EXPECT_EQ(ShortestFloatText(1e20f), "1e20");
    EXPECT_EQ(ShortestFloatText(16777216.0f), "16777216");
}

TEST(ShortestNumber, FloatTextReadsBackThroughADouble) {
    const std::string own = ShortestText(kRoundsTwice);
    EXPECT_EQ(own, "7.038531e-26");
    float direct = 0;
    std::from_chars(own.data(), own.data() + own.size(), direct);
    EXPECT_EQ(direct, kRoundsTwice);                       // as the sync editor's file reads it
    ASSERT_NE(ReadAsDoubleThenFloat(own), kRoundsTwice);  // the case the TOML form guards against

    const std::string toml = ShortestFloatText(kRoundsTwice);
    EXPECT_EQ(ReadAsDoubleThenFloat(toml), kRoundsTwice) << toml;
    EXPECT_EQ(ShortestFloatText(-kRoundsTwice), "-" + toml);
}

TEST(ShortestNumber, PlainTextKeepsToCharsForm) {
    EXPECT_EQ(ShortestText(0.3f), "0.3");
    EXPECT_EQ(ShortestText(1e20f), "1e+20");
    EXPECT_EQ(ShortestText(-0.0f), "-0");
}

// Camera keys read floats as doubles: a written key file gives the same floats
// back, and -0 is written as 0.
TEST(ShortestNumber, CameraKeysReadBackTheirFloats) {
    fx::tools::CameraKeys keys;
    fx::tools::CameraKey key;
    key.position = {kRoundsTwice, -0.0f, 1e20f};
    key.rotation = {1, 0, 0, 0};
    keys.keys.push_back(key);
    const std::string text = fx::tools::FormatCameraKeys(keys, "");
    EXPECT_NE(text.find(", 0, 1e20]"), std::string::npos) << text;
    const fx::tools::CameraKeys back = fx::tools::ParseCameraKeys(text, "keys.toml");
    ASSERT_EQ(back.keys.size(), 1u);
    EXPECT_EQ(back.keys[0].position, key.position) << text;
}

}  // namespace
