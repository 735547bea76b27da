/*
 * Checks how timeline text becomes a Timeline: display settings, instances with their intervals,
 * priorities and parameters, scripted key intervals, times in beats, the noise seed, frame lookup
 * and id.Key=value overrides. Most cases parse through ParseTestTimeline or RefusalOf from the
 * shared test support, with TestCatalog supplying the known effects. Refusals caught directly here
 * are TimelineError exceptions, and the parameterised cases expect their messages to cite the file
 * and, where one applies, the offending line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "HostTestSupport.h"
#include "host/model/Override.h"
#include "plugin/KeyCodes.h"

namespace fxhost::test {
namespace {

TEST(Timeline, ReadsDisplayInstancesParametersReferencesAndKeys) {
    const Timeline timeline = ParseTestTimeline(R"(
[timeline]
width = 320
height = 200
fps = 10
start = 1.0
end = 3.0

[[effect]]
id = "a"
effect = "Probe"
Priority = 2
Name = "first"
Client = ["b", "a"]

[[effect]]
id = "b"
effect = "Clear"
TStart = 1.5
TEnd = 2
Red = 0.25
Screen = true
Green = 1

[[key]]
key = "z"
from = 1.2
to = 1.4
)");
    EXPECT_EQ(timeline.width, 320u);
    EXPECT_EQ(timeline.height, 200u);
    // Twenty frames: 10 fps over the two seconds from start 1.0 to end 3.0.
    EXPECT_EQ(timeline.FrameCount(), 20);
    // Frame times count from start, not from 0: 1.0 + 5 / 10 = 1.5.
    EXPECT_DOUBLE_EQ(timeline.FrameTime(5), 1.5);
    ASSERT_EQ(timeline.instances.size(), 2u);
    const InstanceSpec& a = timeline.instances[0];
    EXPECT_EQ(a.id, "a");
    EXPECT_FLOAT_EQ(a.tStart, 1.0f);  // the timeline's interval when none is given
    EXPECT_FLOAT_EQ(a.tEnd, 3.0f);
    EXPECT_FLOAT_EQ(a.priority, 2.0f);
    // Priority is held in its own field rather than as a parameter, so only Name and Client remain
    // here.
    ASSERT_EQ(a.parameters.size(), 2u);
    EXPECT_EQ(a.parameters[1].key, "Client");
    EXPECT_TRUE(a.parameters[1].object);
    EXPECT_EQ(a.parameters[1].references, (std::vector<std::string>{"b", "a"}));
    const InstanceSpec& b = timeline.instances[1];
    EXPECT_FLOAT_EQ(b.tStart, 1.5f);
    // Parameters keep the file's order; numbers and booleans become text.
    ASSERT_EQ(b.parameters.size(), 3u);
    EXPECT_EQ(b.parameters[0].key, "Red");
    EXPECT_EQ(b.parameters[0].text, "0.25");
    EXPECT_EQ(b.parameters[1].text, "true");
    EXPECT_EQ(b.parameters[2].text, "1");
    ASSERT_EQ(timeline.keys.size(), 1u);
    // The lowercase "z" names the same key that other timelines write as "Z".
    EXPECT_EQ(timeline.keys[0].virtualKey, fx::kKeyZ);
}

// Each beat-given time must land on exactly the float the seconds timeline gives, since the
// comparisons below use plain equality.
TEST(Timeline, TimesInBeatsAreTheSecondsTheyCount) {
    // 150 beats a minute: a beat is 0.4 s, counted from time 0 (not from start).
    const std::string music = ::testing::TempDir() + "timeline-test-music.ogg";
    // Creates a file at the music path the timeline names; its content is not audio.
    std::ofstream(music) << "anything";
    const std::string effects = R"(
[[effect]]
id = "c"
effect = "Clear"
TStart = @TSTART@
TEnd = @TEND@
[[key]]
key = "Z"
from = @FROM@
to = @TO@
)";
    // Builds a timeline by replacing the first occurrence of each placeholder in the effects text,
    // with extra lines placed in [timeline].
    const auto timeline = [&](const std::vector<std::pair<std::string, std::string>>& times, const char* extra) {
        std::string text = "[timeline]\nmusic = \"" + music + "\"\n" + extra + effects;
        for (const auto& [name, value] : times) text.replace(text.find(name), name.size(), value);
        return ParseTestTimeline(text);
    };
    // At 0.4 s a beat: beat 2 is 0.8 s, 7.5 is 3.0, 1 is 0.4, 2.5 is 1.0, start -1 is -0.4, end 10
    // is 4 and the music offset 0.5 is 0.2, matching the seconds below.
    const Timeline beats = timeline({{"@TSTART@", "{ beat = 2 }"}, {"@TEND@", "{ beat = 7.5 }"},
                                     {"@FROM@", "{ beat = 1 }"}, {"@TO@", "{ beat = 2.5 }"}},
                                    "bpm = 150\nbeats_per_bar = 3\nstart = { beat = -1 }\nend = { beat = 10 }\n"
                                    "music_offset = { beat = 0.5 }\n");
    const Timeline seconds = timeline({{"@TSTART@", "0.8"}, {"@TEND@", "3.0"}, {"@FROM@", "0.4"}, {"@TO@", "1.0"}},
                                      "start = -0.4\nend = 4\nmusic_offset = 0.2\n");
    std::filesystem::remove(music);
    EXPECT_EQ(beats.start, seconds.start);
    EXPECT_EQ(beats.end, seconds.end);
    EXPECT_EQ(beats.musicOffset, seconds.musicOffset);
    EXPECT_EQ(beats.instances[0].tStart, seconds.instances[0].tStart);
    EXPECT_EQ(beats.instances[0].tEnd, seconds.instances[0].tEnd);
    EXPECT_EQ(beats.keys[0].from, seconds.keys[0].from);
    EXPECT_EQ(beats.keys[0].to, seconds.keys[0].to);
    EXPECT_EQ(beats.beatsPerBar, 3);
    // Without beats_per_bar the timeline uses 4.
    EXPECT_EQ(seconds.beatsPerBar, 4);
}

// One refused timeline: name becomes the test's suffix, text is the whole file and message is
// searched for as a substring.
struct Refusal {
    const char* name;
    const char* text;
    const char* message;  // expected within what()
};

class TimelineRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(TimelineRefusal, NamesFileLineAndReason) {
    const std::string refusal = RefusalOf(GetParam().text);
    EXPECT_NE(refusal.find(GetParam().message), std::string::npos) << refusal;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimelineRefusal,
    ::testing::Values(
        Refusal{"UnknownEffect", "[[effect]]\nid = \"a\"\neffect = \"Fog\"\n", "test.toml:3: unknown effect 'Fog'"},
        Refusal{"UnknownId", "[[effect]]\nid = \"a\"\neffect = \"Probe\"\nClient = [\"nobody\"]\n",
                "test.toml:4: Client names unknown id 'nobody'"},
        Refusal{"UnknownParameter", "[[effect]]\nid = \"a\"\neffect = \"Clear\"\nred = 1\n",
                "test.toml:4: effect Clear has no parameter 'red'"},
        Refusal{"MalformedNumber", "[[effect]]\nid = \"a\"\neffect = \"Clear\"\nTStart = \"soon\"\n",
                "test.toml:4: TStart must be a number"},
        Refusal{"ListForPlainParameter", "[[effect]]\nid = \"a\"\neffect = \"Clear\"\nRed = [1]\n",
                "test.toml:4: Red must be a number"},
        Refusal{"EmptyInterval", "[[effect]]\nid = \"a\"\neffect = \"Clear\"\nTStart = 2\nTEnd = 2\n",
                "test.toml:1: 'a': TEnd must be later than TStart"},
        Refusal{"DuplicateId", "[[effect]]\nid = \"a\"\neffect = \"Clear\"\n[[effect]]\nid = \"a\"\neffect = \"Clear\"\n",
                "test.toml:4: id 'a' is used twice"},
        Refusal{"Syntax", "[[effect]]\nid = \"a\"\neffect = Clear\n", "test.toml:3:"},
        Refusal{"BadKeyName", "[[effect]]\nid = \"a\"\neffect = \"Clear\"\n[[key]]\nkey = \"F13\"\nfrom = 0\nto = 1\n",
                "test.toml:5: unknown key name 'F13'"},
        Refusal{"HostParameter", "[[effect]]\nid = \"a\"\neffect = \"Blur\"\nSystemHandler = \"x\"\n",
                "test.toml:4: SystemHandler is set by the host"},
        Refusal{"BeyondFloat", "[[effect]]\nid = \"a\"\neffect = \"Clear\"\nTStart = -1e39\n",
                "test.toml:4: TStart lies beyond the 32-bit float range"},
        Refusal{"EndBeyondFloat", "[timeline]\nend = 1e300\n", "test.toml:2: end lies beyond the 32-bit float range"},
        Refusal{"BadDisplay", "[timeline]\nwidth = 0\n", "test.toml:2: width must be a whole number"},
        Refusal{"NoiseNegative", "[timeline]\nnoise = -1\n",
                "test.toml:2: noise must be a whole number from 0 to 4294967295, or \"clock\""},
        Refusal{"NoiseBeyond32Bits", "[timeline]\nfps = 25\nnoise = 4294967296\n", "test.toml:3: noise must be"},
        Refusal{"NoiseDecimal", "[timeline]\nnoise = 1.0\n", "test.toml:2: noise must be"},
        Refusal{"NoiseInQuotes", "[timeline]\nnoise = \"7\"\n", "test.toml:2: noise must be"},
        Refusal{"NoiseOtherWord", "[timeline]\nnoise = \"Clock\"\n", "test.toml:2: noise must be"},
        Refusal{"NoiseBoolean", "[timeline]\nnoise = true\n", "test.toml:2: noise must be"},
        Refusal{"BeatWithoutBpm", "[[effect]]\nid = \"a\"\neffect = \"Clear\"\nTStart = { beat = 2 }\n",
                "test.toml:4: beat needs bpm in [timeline]"},
        Refusal{"KeyBeatWithoutBpm",
                "[[effect]]\nid = \"a\"\neffect = \"Clear\"\n[[key]]\nkey = \"Z\"\nfrom = 0\nto = { beat = 2 }\n",
                "test.toml:7: beat needs bpm in [timeline]"},
        Refusal{"EndBeatWithoutBpm", "[timeline]\nfps = 25\nend = { beat = 8 }\n",
                "test.toml:3: beat needs bpm in [timeline]"},
        Refusal{"BarsAreNotTimes", "[timeline]\nbpm = 120\n[[effect]]\nid = \"a\"\neffect = \"Clear\"\nTEnd = { bar = 2 }\n",
                "test.toml:6: TEnd in beats is written { beat = N }"},
        Refusal{"PriorityInBeats", "[timeline]\nbpm = 120\n[[effect]]\nid = \"a\"\neffect = \"Clear\"\nPriority = { beat = 1 }\n",
                "test.toml:6: Priority must be a number"},
        Refusal{"BeatsPerBarZero", "[timeline]\nbeats_per_bar = 0\n",
                "test.toml:2: beats_per_bar must be a whole number from 1 to 1000"},
        Refusal{"BeatsPerBarDecimal", "[timeline]\nbeats_per_bar = 3.5\n", "test.toml:2: beats_per_bar must be"},
        Refusal{"NoEffects", "[timeline]\nfps = 25\n", "the timeline has no [[effect]]"},
        Refusal{"UnknownTable", "[effects]\n", "test.toml:1: unknown table 'effects'"}),
    [](const auto& test) { return std::string(test.param.name); });

// An omitted noise starts the sequence at 1; "clock" gives no start value at all.
TEST(Timeline, NoiseStartsAtOneUnlessGivenAndClockLeavesItToTheModule) {
    const std::string effect = "[[effect]]\nid = \"c\"\neffect = \"Clear\"\n";
    EXPECT_EQ(ParseTestTimeline(effect).noiseStart, 1u);
    struct Case {
        const char* value;
        std::optional<std::uint32_t> start;
    };
    // TOML hexadecimal is accepted, so 0x10 reads as 16; the full unsigned 32-bit range is
    // allowed.
    for (const Case& c : {Case{"0", 0u}, Case{"4294967295", 4294967295u}, Case{"0x10", 16u},
                          Case{"\"clock\"", std::nullopt}})
        EXPECT_EQ(ParseTestTimeline("[timeline]\nnoise = " + std::string(c.value) + "\n" + effect).noiseStart, c.start)
            << c.value;
}

// 600 seconds at 60 fps is 36000 frames, each checked in both directions.
TEST(Timeline, EveryFramesOwnTimeGivesThatFrameBack) {
    // Ten minutes at 60 fps: frame times far from 0 lose their last bits as
    // 32-bit floats, as the studio holds them.
    Timeline timeline;
    timeline.start = 0.5;
    timeline.end = 600.5;
    timeline.fps = 60;
    for (int frame = 0; frame < timeline.FrameCount(); ++frame) {
        // Narrowing to float reproduces the precision the studio works with before looking the
        // frame up again.
        const float time = static_cast<float>(timeline.FrameTime(frame));
        ASSERT_EQ(timeline.FrameAt(time), frame) << time;
        // A time 0.4 of a frame length past the frame's own time must still map to that frame.
        ASSERT_EQ(timeline.FrameAt(time + 0.4 / timeline.fps), frame) << time;
    }
    // Times outside the timeline clamp to the first and last frame.
    EXPECT_EQ(timeline.FrameAt(-5), 0);
    EXPECT_EQ(timeline.FrameAt(1e6), timeline.FrameCount() - 1);
}

TEST(Timeline, MissingFileIsRefusedByName) {
    try {
        ReadTimeline("/nonexistent/show.toml", TestCatalog());
        FAIL() << "accepted";
    } catch (const TimelineError& error) {
        // The whole message is compared: path followed by the reason, with no line number.
        EXPECT_STREQ(error.what(), "/nonexistent/show.toml: cannot open the timeline file");
    }
}

TEST(Timeline, OverridesReplaceOrAddParametersAndRefuseUnknownOnes) {
    Timeline timeline = ParseTestTimeline(
        "[[effect]]\nid = \"c\"\neffect = \"Clear\"\nRed = 1\n[[effect]]\nid = \"p\"\neffect = \"Probe\"\n");
    // Replaces the value read from the file in place.
    ApplyOverride(timeline, "c.Red=0.5", TestCatalog());
    // Blue is not in the file, so it is appended after the existing parameters.
    ApplyOverride(timeline, "c.Blue=1", TestCatalog());
    // A comma-separated list becomes the references of an object parameter.
    ApplyOverride(timeline, "p.Client=c,p", TestCatalog());
    // TEnd goes to the interval field, not the parameter list, which therefore holds only Red and
    // Blue.
    ApplyOverride(timeline, "c.TEnd=4", TestCatalog());
    const InstanceSpec& clear = timeline.instances[0];
    ASSERT_EQ(clear.parameters.size(), 2u);
    EXPECT_EQ(clear.parameters[0].text, "0.5");
    EXPECT_EQ(clear.parameters[1].key, "Blue");
    EXPECT_FLOAT_EQ(clear.tEnd, 4.0f);
    EXPECT_EQ(timeline.instances[1].parameters[0].references, (std::vector<std::string>{"c", "p"}));
    // Refused in turn: an unknown parameter, an unknown id, a reference to an unknown id, an end
    // before the start of 0, and a start after the end of 4.
    EXPECT_THROW(ApplyOverride(timeline, "c.Fog=1", TestCatalog()), TimelineError);
    EXPECT_THROW(ApplyOverride(timeline, "x.Red=1", TestCatalog()), TimelineError);
    EXPECT_THROW(ApplyOverride(timeline, "p.Client=nobody", TestCatalog()), TimelineError);
    EXPECT_THROW(ApplyOverride(timeline, "c.TEnd=-1", TestCatalog()), TimelineError);
    EXPECT_THROW(ApplyOverride(timeline, "c.TStart=9", TestCatalog()), TimelineError);
    EXPECT_EQ(clear.tStart, 0.0f);  // a refused interval leaves the instance as it was
    EXPECT_EQ(clear.tEnd, 4.0f);
    // Text without an id.Key separator is refused.
    EXPECT_THROW(ApplyOverride(timeline, "nodot", TestCatalog()), TimelineError);
}

}  // namespace
}  // namespace fxhost::test
