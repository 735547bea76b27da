#include <gtest/gtest.h>

#include <functional>

#include "HostTestSupport.h"
#include "host/run/Runner.h"
#include "host/trace/TraceBackend.h"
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

// Z scripted down from 0.3 to 0.5 s, frames every 0.1 s.
constexpr const char* kZFrom03To05 = R"(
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
)";

// Frames 0 to 6; after each, "Z" or "." and then "X" or "." for the two keys.
// `beforeFrame` runs before each frame.
std::string KeyPattern(Runner& runner, const std::function<void(int)>& beforeFrame) {
    runner.Start();
    std::string pattern;
    for (int i = 0; i < 7; ++i) {
        if (beforeFrame) beforeFrame(i);
        runner.RenderFrame(i);
        pattern += fx::DebugKeyActive(fx::kKeyZ) ? 'Z' : '.';
        pattern += fx::DebugKeyActive(fx::kKeyX) ? 'X' : '.';
    }
    return pattern;
}

TEST(Runner, ScriptedKeysAreDownDuringTheirInterval) {
    const Timeline timeline = ParseTestTimeline(kZFrom03To05);
    TraceBackend backend(64, 48, nullptr);
    Runner runner(timeline, TestCatalog(), backend);
    EXPECT_EQ(KeyPattern(runner, {}), "......Z.Z.....");
    runner.Finish();
    EXPECT_FALSE(fx::DebugKeyActive(fx::kKeyZ));  // released at the end
}

TEST(Runner, LiveParameterIsSetLikeAtTheStartThenPreparedBeforeTheNextRender) {
    const Timeline timeline = ParseTestTimeline(kThreeProbes);
    TraceBackend backend(64, 48, nullptr);
    Runner runner(timeline, TestCatalog(), backend);
    runner.Start();
    runner.RenderFrame(0);
    ProbeLog().clear();
    runner.SetParameter("c", "Name", "c2");   // c is not active at frame 1: prepared later
    runner.SetParameter("b", "TStart", "0.25");  // b renders from 0.25 on, phase follows
    runner.RenderFrame(1);
    runner.RenderFrame(2);
    const std::vector<std::string> expected = {
        "c2.Set(Name, c2)", "b.Set(TStart, 0.25)",
        // Frame 1 at t = 0.25.
        "b.Prepare", "b.Render(0.250, 0.000)", "a.Render(0.250, 0.250)",
        // Frame 2 at t = 0.5: c is prepared once, before its first Render.
        "b.Render(0.500, 0.333)", "a.Render(0.500, 0.500)", "c2.Prepare", "c2.Render(0.500, 0.000)"};
    EXPECT_EQ(ProbeLog(), expected);

    runner.SetParameter("c", "Priority", "-1");  // c now renders first
    EXPECT_EQ(runner.RenderOrder(0.5f), (std::vector<std::string>{"c", "b", "a"}));
}

TEST(Runner, LiveParameterRefusals) {
    const Timeline timeline = ParseTestTimeline(kThreeProbes);
    TraceBackend backend(64, 48, nullptr);
    Runner runner(timeline, TestCatalog(), backend);
    runner.Start();
    const struct {
        const char *id, *key, *text, *reason;
    } cases[] = {
        {"nobody", "Name", "x", "no running instance with id 'nobody'"},
        {"a", "Colour", "1", "effect Probe has no parameter 'Colour'"},
        {"a", "Client", "b", "a.Client links instances"},
        {"a", "TEnd", "soon", "a.TEnd: 'soon' is not a number"},
        {"c", "TEnd", "0.5", "c.TEnd: TEnd must be later than TStart"},
    };
    for (const auto& c : cases) {
        try {
            runner.SetParameter(c.id, c.key, c.text);
            ADD_FAILURE() << c.key << " was accepted";
        } catch (const RunError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(runner.RenderOrder(0.5f), (std::vector<std::string>{"b", "a", "c"}));  // nothing moved
}

TEST(Runner, HeldKeysAreDownTogetherWithScriptedOnesAndOutliveTheRun) {
    const Timeline timeline = ParseTestTimeline(kZFrom03To05);
    TraceBackend backend(64, 48, nullptr);
    Runner runner(timeline, TestCatalog(), backend);
    const std::string pattern = KeyPattern(runner, [&](int i) {
        if (i == 1) runner.HoldKey(fx::kKeyZ, true);
        if (i == 2) runner.HoldKey(fx::kKeyX, true);
        if (i == 4) runner.HoldKey(fx::kKeyZ, false);  // still scripted down at frame 4
    });
    EXPECT_EQ(pattern, "..Z.ZXZXZX.X.X");
    runner.Finish();
    EXPECT_TRUE(fx::DebugKeyActive(fx::kKeyX));  // the user still holds it
    runner.HoldKey(fx::kKeyX, false);
    EXPECT_FALSE(fx::DebugKeyActive(fx::kKeyX));
}

}  // namespace
}  // namespace fxhost::test
