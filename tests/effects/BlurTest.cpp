/*
 * Tests the Blur effect against a RecordingHost that logs each host call as text. The tests cover
 * its opacity curve, the call order of one frame, the zoomed quad clipped to a 640 by 480 screen,
 * and the texture that Init creates and Close frees. When the host refuses a texture, the refusal
 * is reported to the SystemHandler host if one is set, otherwise to the Init host, and handle 0 is
 * used from then on.
 */
#include <gtest/gtest.h>

#include "effects/Blur.h"
#include "support/RecordingHost.h"

namespace fx {
namespace {

using Calls = std::vector<std::string>;

TEST(Blur, OpacityFadesOverAFifthAtEachEnd) {
    const std::pair<float, float> cases[] = {
        {0.0f, 0.0f}, {0.1f, 0.4f}, {0.2f, 0.8f}, {0.5f, 0.8f}, {0.8f, 0.8f}, {0.9f, 0.4f}, {1.0f, 0.0f}};
    // The opacity ramps linearly: with a peak of 0.8, phase 0.1 gives 0.8 * 0.1 / 0.2 = 0.4, and
    // the same happens in reverse from 0.8 to 1.
    for (auto [phase, opacity] : cases) EXPECT_NEAR(BlurOpacity(phase, 0.8f), opacity, 1e-6f) << phase;
}

TEST(Blur, FrameCallsInOrder) {
    test::RecordingHost host;
    Blur blur;
    blur.Init(&host);
    host.Clear();
    blur.Render(&host, 0, 0.5f);
    // A frame queries the display, sets the render states, draws one four-vertex quad and copies
    // the picture into texture 1, the handle LoadTexture returned at Init.
    EXPECT_EQ(host.calls, (Calls{"QueryDisplay(0)", "SetRenderState(3, 0x3)", "SetRenderState(12, 0x1)",
                                 "SetRenderState(13, 0x1)", "SetRenderState(5, 0x1)", "BeginDraw",
                                 "DrawPolygon(4)", "EndDraw",
                                 "CopyPictureToTexture(0, 1, -1, -1, -1, -1, -1, -1, -1, -1)"}));
    host.Clear();
    blur.Close(&host);
    EXPECT_EQ(host.calls, Calls{"FreeTexture(1)"});
}

TEST(Blur, ZoomedQuadIsClippedToTheScreenCorners) {
    test::RecordingHost host;
    Blur blur;
    // Render runs here without Init, and the quad still comes out clipped to the screen.
    blur.Render(&host, 0, 0.5f);
    const auto& polygon = host.lastPolygon;
    ASSERT_EQ(polygon.size(), 4u);
    const float corners[4][2] = {{640, 0}, {0, 0}, {0, 480}, {640, 480}};
    for (int i = 0; i < 4; ++i) {
        // The crossing formula (1 - s) * cur + s * prev rounds in float.
        EXPECT_NEAR(polygon[i].x, corners[i][0], 1e-4) << i;
        EXPECT_NEAR(polygon[i].y, corners[i][1], 1e-4) << i;
        EXPECT_FLOAT_EQ(polygon[i].a, 0.8f);
        EXPECT_EQ(polygon[i].z, 1.0f);
    }
    // The expected coordinates put the screen edges 50 units inside a quad 740 by 580: the zoom
    // pushes each edge 50 beyond 640 by 480, and clipping carries u and v along proportionally.
    EXPECT_NEAR(polygon[1].u, 50.0f / 740, 1e-6);
    EXPECT_NEAR(polygon[1].v, 50.0f / 580, 1e-6);
    EXPECT_NEAR(polygon[3].u, 690.0f / 740, 1e-6);
    EXPECT_NEAR(polygon[3].v, 530.0f / 580, 1e-6);
}

TEST(Blur, ZeroZoomGivesTheScreenRectangleWithExactTextureCorners) {
    test::RecordingHost host;
    Blur blur;
    // With no zoom the quad already fits the screen, so nothing is cut and the texture corners
    // stay exact at 0 and 1.
    blur.SetParameter("Zoom", {"0", nullptr});
    blur.Render(&host, 0, 0.5f);
    const auto& polygon = host.lastPolygon;
    ASSERT_EQ(polygon.size(), 4u);
    const float expected[4][4] = {{640, 0, 1, 0}, {0, 0, 0, 0}, {0, 480, 0, 1}, {640, 480, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(polygon[i].x, expected[i][0]) << i;
        EXPECT_EQ(polygon[i].y, expected[i][1]) << i;
        EXPECT_EQ(polygon[i].u, expected[i][2]) << i;
        EXPECT_EQ(polygon[i].v, expected[i][3]) << i;
    }
}

TEST(Blur, TextureTakesTheSizeOfInitOnly) {
    test::RecordingHost host;
    Blur blur;
    blur.SetParameter("XRes", {"300.9", nullptr});
    blur.Init(&host);
    blur.SetParameter("YRes", {"64", nullptr});
    // "300.9" becomes 300. The YRes set after Init changes nothing, so the default 256 is used.
    EXPECT_EQ(host.calls, Calls{"LoadTexture(null, 300, 256, 0) -> 1"});
}

TEST(Blur, RefusedTextureIsReportedToTheSystemHandlerAndPassedOnAsZero) {
    test::RecordingHost host, reporter;
    // The host answers LoadTexture with handle 0, which counts as a refusal.
    host.textureHandles = {0};
    Blur blur;
    blur.SetParameter("SystemHandler", {"", &reporter});
    blur.Init(&host);
    EXPECT_EQ(reporter.messages, Calls{"Can't load empty texture for blur"});
    EXPECT_TRUE(host.messages.empty());
    blur.Render(&host, 0, 0.5f);
    // Render state 5 carries the texture handle, so it shows 0x0 here where a normal frame has
    // 0x1.
    EXPECT_EQ(host.CallsStartingWith("SetRenderState(5").at(0), "SetRenderState(5, 0x0)");
    host.Clear();
    blur.Close(&host);
    EXPECT_EQ(host.calls, Calls{"FreeTexture(0)"});
}

TEST(Blur, WithoutSystemHandlerTheReportGoesToTheInitHost) {
    test::RecordingHost host;
    host.textureHandles = {0};
    Blur blur;
    blur.Init(&host);
    EXPECT_EQ(host.messages, Calls{"Can't load empty texture for blur"});
}

}  // namespace
}  // namespace fx
