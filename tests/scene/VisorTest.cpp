/*
 * Checks the Visor effect against RecordingHost doubles. Init registers a progressive sphere mesh,
 * and each Render sets the world transform, the camera and six render states, then draws once. A
 * missing camera is reported to the SystemHandler object, or to the render host when there is
 * none. Held Z and X keys collapse or split the mesh one step per frame, and Close releases
 * through the host given to Init.
 */
#include "scene/Visor.h"

#include <gtest/gtest.h>

#include "platform/KeyQuery.h"
#include "support/RecordingHost.h"

namespace fx {
namespace {

using Calls = std::vector<std::string>;

// The render-state and draw calls that end every frame, after the transform and camera.
const Calls kStatesAndDraw = {"SetRenderState(3, 0x0)",  "SetRenderState(15, 0x1)",
                              "SetRenderState(12, 0x0)", "SetRenderState(24, 0xFF505050)",
                              "SetRenderState(23, 0x0)", "SetRenderState(21, 0x0)",
                              "BeginDraw",               "DrawGeometry(1)",
                              "EndDraw"};

// Expected calls for one Render, where camera is the text the host logs inside SetCamera(...).
Calls Frame(const char* camera) {
    Calls calls = {"SetWorldTransform", std::string("SetCamera(") + camera + ")"};
    calls.insert(calls.end(), kStatesAndDraw.begin(), kStatesAndDraw.end());
    return calls;
}

class VisorTest : public ::testing::Test {
protected:
    // reporter, a second RecordingHost, serves as the SystemHandler so its messages can be
    // checked. Clearing host afterwards leaves only the calls each test makes.
    void SetUp() override {
        visor.SetParameter("SystemHandler", {"", &reporter});
        visor.Init(&host);
        host.Clear();
    }
    // Key and input state is global, so it is reset before the next test.
    void TearDown() override {
        VorlamSetKeyState(kKeyZ, 0);
        VorlamSetKeyState(kKeyX, 0);
        VorlamSetInputEnabled(1);
    }
    std::uint32_t Faces() const { return visor.Progressive()->FaceCount(); }

    test::RecordingHost host, reporter;
    Visor visor;
};

TEST_F(VisorTest, InitRegistersTheProgressiveSphere) {
    test::RecordingHost fresh;
    Visor other;
    other.Init(&fresh);
    // Texture loads for "dat/cara.imh" depend on the working directory.
    EXPECT_EQ(fresh.CallsStartingWith("RegisterGeometry"), Calls{"RegisterGeometry -> 1"});
    ASSERT_EQ(fresh.registered.size(), 1u);
    EXPECT_EQ(fresh.registered[0], other.Progressive());
    const ProgressiveMesh& mesh = *other.Progressive();
    // 338 vertices and 550 faces match a 25-segment sphere: 26 × 13 and 2 × 25 × 11.
    EXPECT_EQ(mesh.VertexCount(), 338u);
    EXPECT_EQ(mesh.FaceCount(), 550u);
    ASSERT_EQ(mesh.MaterialCount(), 1u);
    EXPECT_EQ(mesh.GetMaterial(0)->name, "Simple");
    EXPECT_FALSE(mesh.Records().empty());
    other.Close(&fresh);
}

TEST_F(VisorTest, FrameWithoutCameraReportsToTheSystemHandlerAndStillDraws) {
    visor.Render(&host, 0, 0);
    EXPECT_EQ(host.calls, Frame("null"));
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0], "\xBF" "Donde esta la camara?");
    // m[1][1] is −1 while m[0][0] and m[2][2] stay 1, a flip of the y axis, with no x translation
    // in m[3][0].
    EXPECT_EQ(host.world.m[1][1], -1.0f);
    EXPECT_EQ(host.world.m[0][0], 1.0f);
    EXPECT_EQ(host.world.m[2][2], 1.0f);
    EXPECT_EQ(host.world.m[3][0], 0.0f);
}

TEST_F(VisorTest, FrameWithCameraReportsNothing) {
    CameraRecord record{};
    visor.SetParameter("Camera", {"", &record});
    visor.Render(&host, 0, 0);
    EXPECT_EQ(host.calls, Frame("record"));
    EXPECT_EQ(host.camera, &record);
    EXPECT_TRUE(reporter.messages.empty());
}

TEST_F(VisorTest, WithoutSystemHandlerTheReportGoesToTheRenderHost) {
    visor.SetParameter("SystemHandler", {"", nullptr});
    visor.Render(&host, 0, 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0][0], '\xBF');
}

TEST_F(VisorTest, CameraIsAnsweredAndSystemHandlerIsNot) {
    CameraRecord record{};
    visor.SetParameter("Camera", {"", &record});
    // For SystemHandler both text and object stay as they were; for Camera the object is filled
    // in.
    ParameterValue value{"unchanged", &host};
    visor.GetParameter("SystemHandler", &value);
    EXPECT_EQ(value.object, &host);
    EXPECT_EQ(value.text, "unchanged");
    visor.GetParameter("Camera", &value);
    EXPECT_EQ(value.object, &record);
}

TEST_F(VisorTest, KeysCollapseAndSplitOneStepPerFrame) {
    const std::uint32_t full = Faces();
    VorlamSetKeyState(kKeyZ, 1);
    for (int frame = 0; frame < 5; ++frame) visor.Render(&host, 0, 0);
    // Each held-Z frame collapses one step and removes two faces, so 5 frames give full − 10
    // without adding any host call.
    EXPECT_EQ(Faces(), full - 10);
    // The key acts between the states and the draw.
    EXPECT_EQ(host.calls.size(), 5 * Frame("null").size());
    VorlamSetKeyState(kKeyX, 1);
    visor.Render(&host, 0, 0);  // both held: one collapse, one split
    EXPECT_EQ(Faces(), full - 10);
    VorlamSetKeyState(kKeyZ, 0);
    // Five held-X frames undo the five collapses.
    for (int frame = 0; frame < 7; ++frame) visor.Render(&host, 0, 0);
    EXPECT_EQ(Faces(), full);  // two frames more than needed change nothing
}

TEST_F(VisorTest, KeysDoNothingWhileTheEngineHoldsInput) {
    const std::uint32_t full = Faces();
    VorlamSetInputEnabled(0);
    VorlamSetKeyState(kKeyZ, 1);
    for (int frame = 0; frame < 3; ++frame) visor.Render(&host, 0, 0);
    EXPECT_EQ(Faces(), full);
}

TEST_F(VisorTest, CloseReleasesTheRegistrationWithTheInitHost) {
    test::RecordingHost closeHost;
    visor.Close(&closeHost);
    // The release goes to the Init host, not the one passed to Close, and Progressive is cleared.
    EXPECT_EQ(host.calls, Calls{"ReleaseGeometry(1)"});
    EXPECT_TRUE(closeHost.calls.empty());
    EXPECT_EQ(visor.Progressive(), nullptr);
    visor.Close(&closeHost);  // a second Close has nothing left to release
    EXPECT_EQ(host.calls.size(), 1u);
}

TEST(Visor, RefusedRegistrationIsDrawnAsZeroAndNotReleased) {
    test::RecordingHost host;
    // nextMesh = 0 makes the host hand back handle 0, a refused registration.
    host.nextMesh = 0;
    Visor visor;
    visor.Init(&host);
    host.Clear();
    visor.Render(&host, 0, 0);
    EXPECT_EQ(host.CallsStartingWith("DrawGeometry"), Calls{"DrawGeometry(0)"});
    visor.Close(&host);
    EXPECT_TRUE(host.CallsStartingWith("ReleaseGeometry").empty());
}

}  // namespace
}  // namespace fx
