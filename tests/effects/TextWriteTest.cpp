/*
 * Tests the TextWrite effect. TextFadeColor turns a phase into an equal grey in all three
 * channels, and Render draws the Text parameter with DrawText at X and Y, which are fractions of
 * the screen size read at Init.
 */
#include <gtest/gtest.h>

#include "effects/TextWrite.h"
#include "support/RecordingHost.h"

namespace fx {
namespace {

TEST(TextWrite, FadesInAndOutOverATenthOfTheInterval) {
    const std::pair<float, std::uint32_t> cases[] = {
        {0.0f, 0x000000}, {0.05f, 0x7F7F7F}, {0.1f, 0xFFFFFF}, {0.5f, 0xFFFFFF},
        {0.9f, 0xFFFFFF}, {0.95f, 0x7F7F7F}, {1.0f, 0x000000},
        {-1.0f, 0x0A0A0A},  // (255 x -10) = -2550, whose low byte is 0x0A
    };
    for (auto [phase, color] : cases) EXPECT_EQ(TextFadeColor(phase), color) << phase;
}

TEST(TextWrite, DrawsAtFractionsOfTheScreenSizeReadAtInit) {
    test::RecordingHost host;
    TextWrite text;
    text.SetParameter("X", {"0.5", nullptr});
    text.SetParameter("Y", {"0.25", nullptr});
    text.SetParameter("Text", {"hello", nullptr});
    text.Init(&host);
    // The position still comes from the 640 by 480 read at Init: 0.5 * 640 = 320 and 0.25 * 480 =
    // 120.
    host.SetDisplay(100, 100);  // not seen until the next Init
    host.Clear();
    text.Render(&host, 3.0f, 0.5f);
    EXPECT_EQ(host.calls, std::vector<std::string>{"DrawText(320, 120, 0xFFFFFF, hello)"});
}

TEST(TextWrite, PercentSignsAreDrawnLiterally) {
    test::RecordingHost host;
    TextWrite text;
    text.SetParameter("Text", {"100% %s %n", nullptr});
    text.Init(&host);
    host.Clear();
    text.Render(&host, 0, 0.5f);
    // The text reaches DrawText unchanged, so its percent signs are never treated as format
    // directives.
    EXPECT_EQ(host.calls.at(0), "DrawText(0, 0, 0xFFFFFF, 100% %s %n)");
}

TEST(TextWrite, NewInstanceDrawsEmptyTextAtOrigin) {
    test::RecordingHost host;
    TextWrite text;
    // The reported name is "TextOut", not the class name.
    EXPECT_STREQ(text.GetName(), "TextOut");
    text.Init(&host);
    host.Clear();
    text.Render(&host, 0, 0.5f);
    EXPECT_EQ(host.calls.at(0), "DrawText(0, 0, 0xFFFFFF, )");
}

}  // namespace
}  // namespace fx
