// A frame of the screen effects, or of the viewer changing its level of
// detail, allocates nothing: the global allocator is
// replaced to count, and Render runs against a host that records nothing.
#include <gtest/gtest.h>

#include "effects/Blur.h"
#include "effects/Clear.h"
#include "effects/TextWrite.h"
#include "platform/KeyQuery.h"
#include "scene/Visor.h"
#include "support/CountingAllocator.h"
#include "support/RecordingHost.h"

namespace fx {
namespace {

TEST(FrameAllocation, ScreenEffectsRenderWithoutAllocating) {
    test::RecordingHost host;
    Clear clear;
    TextWrite text;
    Blur blur;
    clear.SetParameter("Screen", {"true", nullptr});
    clear.SetParameter("ZBuffer", {"true", nullptr});
    text.SetParameter("Text", {"a line of text long enough to leave the small-string buffer", nullptr});
    Effect* effects[] = {&clear, &text, &blur};
    for (Effect* effect : effects) {
        effect->Init(&host);
        effect->Prepare(&host);
    }
    host.recording = false;
    const int before = fx::test::AllocationCount();
    for (int frame = 0; frame < 10; ++frame)
        for (Effect* effect : effects) effect->Render(&host, frame * 0.04f, frame * 0.1f);
    EXPECT_EQ(fx::test::AllocationCount() - before, 0);
    EXPECT_GT(host.callCount, 0);
}

TEST(FrameAllocation, VisorStepsWithoutAllocating) {
    test::RecordingHost host;
    CameraRecord camera{};
    Visor visor;
    visor.SetParameter("Camera", {"", &camera});
    visor.Init(&host);
    host.recording = false;
    // The engine stand-in keeps key states in a map; make both entries first.
    VorlamSetKeyState(kKeyZ, 0);
    VorlamSetKeyState(kKeyX, 0);
    const int before = fx::test::AllocationCount();
    VorlamSetKeyState(kKeyZ, 1);
    for (int frame = 0; frame < 20; ++frame) visor.Render(&host, 0, 0);
    VorlamSetKeyState(kKeyZ, 0);
    VorlamSetKeyState(kKeyX, 1);
    for (int frame = 0; frame < 20; ++frame) visor.Render(&host, 0, 0);
    VorlamSetKeyState(kKeyX, 0);
    EXPECT_EQ(fx::test::AllocationCount() - before, 0);
    EXPECT_EQ(visor.Progressive()->FaceCount(), 550u);
    visor.Close(&host);
}

}  // namespace
}  // namespace fx
