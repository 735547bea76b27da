#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "host/Runner.h"
#include "host/TraceBackend.h"
#include "platform/KeyQuery.h"

namespace fxhost::test {
namespace {

// Three probes: "b" runs first (lowest priority), "a" and "c" tie and keep the
// timeline's order; "c" starts late.
constexpr const char* kThreeProbes = R"(
[timeline]
fps = 4
end = 1.0
[[effect]]
id = "a"
effect = "Probe"
Name = "a"
Priority = 1
Client = ["c"]
[[effect]]
id = "b"
effect = "Probe"
Name = "b"
Priority = 0
[[effect]]
id = "c"
effect = "Probe"
Name = "c"
Priority = 1
TStart = 0.5
TEnd = 1.0
)";

TEST(Runner, FollowsTheCallingOrder) {
    const std::vector<std::string> expected = {
        // A probe logs under its Name once that is set, "?" before.
        "?.Set(SystemHandler, object)", "?.Set(TStart, 0)", "?.Set(TEnd, 1)", "?.Set(Priority, 1)",
        "a.Set(Name, a)", "a.Set(Client, object)",
        "?.Set(SystemHandler, object)", "?.Set(TStart, 0)", "?.Set(TEnd, 1)", "?.Set(Priority, 0)",
        "b.Set(Name, b)",
        "?.Set(SystemHandler, object)", "?.Set(TStart, 0.5)", "?.Set(TEnd, 1)", "?.Set(Priority, 1)",
        "c.Set(Name, c)",
        "a.Init", "b.Init", "c.Init", "a.Prepare", "b.Prepare", "c.Prepare",
        // Frame 0 at t = 0: c is not active yet.
        "b.Render(0.000, 0.000)", "a.Render(0.000, 0.000)",
        // Frame 2 at t = 0.5: c starts, ties keep the timeline order.
        "b.Render(0.500, 0.500)", "a.Render(0.500, 0.500)", "c.Render(0.500, 0.000)",
        "c.Close", "b.Close", "a.Close", "c.destroy", "b.destroy", "a.destroy"};
    EXPECT_EQ(ProbeRun(ParseTestTimeline(kThreeProbes), {0, 2}), expected);
}

TEST(Runner, DestructionClosesAndDestroys) {
    const Timeline timeline = ParseTestTimeline(kThreeProbes);
    TraceBackend backend(64, 48, nullptr);
    {
        Runner runner(timeline, TestCatalog(), backend);
        runner.Start();
        ProbeLog().clear();
    }
    EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"c.Close", "b.Close", "a.Close", "c.destroy", "b.destroy",
                                                     "a.destroy"}));
}

TEST(Runner, IntervalsAreHalfOpen) {
    const Timeline timeline = ParseTestTimeline(kThreeProbes);
    TraceBackend backend(64, 48, nullptr);
    Runner runner(timeline, TestCatalog(), backend);
    runner.Start();
    EXPECT_EQ(runner.RenderOrder(0.49f), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(runner.RenderOrder(0.5f), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(runner.RenderOrder(1.0f), std::vector<std::string>{});
}

TEST(Runner, ScriptedKeysAreDownDuringTheirInterval) {
    const Timeline timeline = ParseTestTimeline(R"(
[timeline]
fps = 10
end = 1
[[effect]]
id = "p"
effect = "Probe"
[[key]]
key = "Z"
from = 0.3
to = 0.5
)");
    TraceBackend backend(64, 48, nullptr);
    Runner runner(timeline, TestCatalog(), backend);
    runner.Start();
    std::string pattern;
    for (int i = 0; i < 7; ++i) {
        runner.RenderFrame(i);
        pattern += fx::DebugKeyActive(fx::kKeyZ) ? 'Z' : '.';
    }
    EXPECT_EQ(pattern, "...ZZ..");
    runner.Finish();
    EXPECT_FALSE(fx::DebugKeyActive(fx::kKeyZ));  // released at the end
}

}  // namespace
}  // namespace fxhost::test
