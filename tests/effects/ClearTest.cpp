/*
 * Tests the Clear effect. PackDeviceColor packs red, green and blue intensities using the
 * display's bit counts and shifts. Prepare queries the display and packs the colour, and Render
 * sets that colour as render state 0 and clears the screen, the z-buffer or both, as the Screen
 * and ZBuffer switches say.
 */
#include <gtest/gtest.h>

#include "effects/Clear.h"
#include "support/RecordingHost.h"

namespace fx {
namespace {

using Calls = std::vector<std::string>;

// Each case gives bit counts and shifts in red, green, blue order, the three intensities, and the
// packed value expected.
struct LayoutCase {
    std::uint32_t bits[3];
    std::uint32_t shifts[3];
    float intensities[3];
    std::uint32_t expected;
};

class ClearDeviceColor : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ClearDeviceColor, PacksIntoTheDisplayLayout) {
    const LayoutCase& c = GetParam();
    DisplayInfo display{};
    display.redBits = c.bits[0];
    display.greenBits = c.bits[1];
    display.blueBits = c.bits[2];
    display.redShift = c.shifts[0];
    display.greenShift = c.shifts[1];
    display.blueShift = c.shifts[2];
    EXPECT_EQ(PackDeviceColor(display, c.intensities[0], c.intensities[1], c.intensities[2]),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ClearDeviceColor,
    ::testing::Values(LayoutCase{{5, 6, 5}, {11, 5, 0}, {1, 0.5f, 0}, 0xFBE0},
                      LayoutCase{{8, 8, 8}, {16, 8, 0}, {1, 0.5f, 0}, 0xFF7F00},
                      LayoutCase{{8, 8, 8}, {16, 8, 0}, {1, 1, 1}, 0xFFFFFF},
                      LayoutCase{{5, 6, 5}, {11, 5, 0}, {1, 1, 1}, 0xFFFF},
                      // Unclamped: 2 x 255 = 510 spills into red's neighbour bit.
                      LayoutCase{{8, 8, 8}, {16, 8, 0}, {0, 0, 2}, 510},
                      // A 32-bit channel and out-of-range shifts stay defined.
                      LayoutCase{{32, 0, 0}, {0, 40, 0}, {1, 1, 0}, 0xFFFFFFFF}));

TEST(Clear, RenderCallsFollowTheTwoSwitches) {
    struct Case {
        const char* screen;
        const char* zbuffer;
        Calls expected;
    };
    // The ClearBuffers mask is 1 for the screen, 2 for the z-buffer and 3 for both. "0" reads as
    // off, and the colour is set only when the screen is cleared.
    const Case cases[] = {
        {"true", "true", {"SetRenderState(0, 0xFF7F00)", "ClearBuffers(3, -1, -1, -1, -1)"}},
        {"true", "false", {"SetRenderState(0, 0xFF7F00)", "ClearBuffers(1, -1, -1, -1, -1)"}},
        {"0", "true", {"ClearBuffers(2, -1, -1, -1, -1)"}},
        {"false", "0", {}},
    };
    for (const Case& c : cases) {
        test::RecordingHost host;
        Clear clear;
        clear.SetParameter("Red", {"1", nullptr});
        clear.SetParameter("Green", {"0.5", nullptr});
        clear.SetParameter("Screen", {c.screen, nullptr});
        clear.SetParameter("ZBuffer", {c.zbuffer, nullptr});
        clear.Init(&host);
        clear.Prepare(&host);
        // Prepare, not Init, makes the one display query.
        EXPECT_EQ(host.calls, Calls{"QueryDisplay(0)"});
        host.Clear();
        clear.Render(&host, 0, 0);
        EXPECT_EQ(host.calls, c.expected) << c.screen << ' ' << c.zbuffer;
    }
}

TEST(Clear, ColourChangesReachTheScreenOnlyThroughPrepare) {
    test::RecordingHost host;
    Clear clear;
    clear.SetParameter("Screen", {"true", nullptr});
    clear.SetParameter("Blue", {"1", nullptr});
    clear.Prepare(&host);
    clear.SetParameter("Blue", {"0", nullptr});
    host.Clear();
    clear.Render(&host, 0, 0);
    // The Blue 0 set after Prepare is not seen yet, so the packed blue of 1 still shows as 0xFF.
    EXPECT_EQ(host.calls.front(), "SetRenderState(0, 0xFF)");
    clear.Prepare(&host);
    host.Clear();
    clear.Render(&host, 0, 0);
    EXPECT_EQ(host.calls.front(), "SetRenderState(0, 0x0)");
}

TEST(Clear, FactoryDefaults) {
    Clear clear;
    // A new Clear clears nothing and holds black.
    EXPECT_FALSE(clear.Screen);
    EXPECT_FALSE(clear.ZBuffer);
    EXPECT_EQ(clear.Red + clear.Green + clear.Blue, 0.0f);
}

}  // namespace
}  // namespace fx
