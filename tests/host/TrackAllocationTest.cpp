// A frame whose tracks hold their values allocates no more than a frame without
// tracks: the global allocator is replaced to count.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "host/run/Runner.h"
#include "host/trace/TraceBackend.h"
#include "support/CountingAllocator.h"

namespace fxhost::test {
namespace {

constexpr const char* kEffects = R"(
[timeline]
fps = 10
end = 2
[[effect]]
id = "clear"
effect = "Clear"
Screen = true
[[effect]]
id = "text"
effect = "TextWrite"
Text = "a line of text long enough to leave the small-string buffer"
)";

// Allocations of frames 1 to 9 (frame 0 settles whatever a first frame sets up).
int FrameAllocations(const std::string& timelineText) {
    const Timeline timeline = ParseTestTimeline(timelineText);
    TraceBackend backend(64, 48, nullptr);
    Runner runner(timeline, TestCatalog(), backend);
    runner.Start();
    runner.RenderFrame(0);
    const int before = fx::test::AllocationCount();
    for (int i = 1; i < 10; ++i) runner.RenderFrame(i);
    return fx::test::AllocationCount() - before;
}

TEST(TrackAllocation, HeldValuesAllocateNothing) {
    const std::string tracks = R"(
[[track]]
target = "clear.Red"
keys = [{ time = 0, value = 0.5 }]
[[track]]
target = "clear.Green"
keys = [{ time = 0, value = 0.25 }, { time = 1, value = 0.2500001 }]
[[track]]
target = "clear.Blue"
keys = [{ time = 0, value = 0.5, interpolation = "bezier" }, { time = 5, value = 0.5 }]
[[track]]
target = "clear.ZBuffer"
keys = [{ time = 0, value = true }, { time = 5, value = false }]
[[track]]
target = "text.Text"
keys = [{ time = -1, value = "another line of text, long enough to leave the small-string buffer" }]
[[track]]
target = "text.X"
keys = [{ time = -2, value = 0 }, { time = -1, value = 0.5, interpolation = "smooth" }]
)";
    const int without = FrameAllocations(kEffects);
    EXPECT_EQ(FrameAllocations(std::string(kEffects) + tracks), without);
}

}  // namespace
}  // namespace fxhost::test
