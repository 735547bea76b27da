// A steady frame of the default demo on the GL back-end allocates nothing in
// the host or the module: the global allocator is replaced to count. The
// demo is drawn twice: the first pass sets up what its frames need once
// (glyphs, buffers at their largest), the second is counted, the Z and X
// presses (a new face list every frame), the text and the number tracks
// included. Text tracks are left out: a new text longer than the small-string
// buffer reaches the module as its own string, which the contract makes a copy.
#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

#include "HostTestSupport.h"
#include "host/font/FontAtlas.h"
#include "host/gl/GlBackend.h"
#include "host/gl/GlContext.h"
#include "host/run/Player.h"
#include "support/CountingAllocator.h"

namespace fxhost::test {
namespace {

TEST(GlFrameAllocation, SteadyFramesOfTheDemoAllocateNothing) {
    ASSERT_EQ(chdir(FX_SOURCE_DIR), 0);  // the demo names files of the repository
    Timeline timeline = ReadTimeline("demo/demo.toml", TestCatalog());
    timeline.width = 160;  // small: the count does not depend on the size
    timeline.height = 120;
    std::erase_if(timeline.tracks, [](const Track& track) { return track.kind == TrackKind::Text; });
    ASSERT_FALSE(timeline.tracks.empty());
    GlContext context;
    GlBackend backend(timeline.width, timeline.height, DefaultFontPath());
    Player player(timeline, TestCatalog(), backend);
    player.Start();
    const int frames = timeline.FrameCount();
    for (int i = 0; i < frames; ++i) player.Draw(i);
    const int before = fx::test::AllocationCount();
    for (int i = 0; i < frames; ++i) player.Draw(i);
    EXPECT_EQ(fx::test::AllocationCount() - before, 0);
    player.Finish();
    EXPECT_EQ(backend.GlErrors(), 0);
}

}  // namespace
}  // namespace fxhost::test
