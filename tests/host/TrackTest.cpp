/*
 * Tests for animation tracks and how a host runs them. The first tests build tracks in code and
 * check the values they give between keys (step, linear, smooth, ramp and bezier), how they hold
 * outside their keys, and how they are written out as text. The middle tests feed TOML timelines
 * through `ParseTestTimeline` and `RefusalOf`, checking how beats become seconds, the default
 * interpolations, and the file, line and reason of each refusal. The last test reads a probe's
 * call log to check when track values are handed to effects and when Prepare runs again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "HostTestSupport.h"
#include "host/model/Override.h"
#include "host/model/ParameterRules.h"

namespace fxhost::test {
namespace {

// 10 at 1 s moving on by `mode`, then 20 at 3 s; the second key ends the track, so its Step only
// governs the held value after 3 s.
Track TwoKeys(Interpolation mode) {
    Track track;
    track.keys = {NumberKey(1.0, 10, mode), NumberKey(3.0, 20, Interpolation::Step)};
    return track;
}

// One expected value: the track from TwoKeys(mode) read at `time` must give `value`.
struct Sample {
    Interpolation mode;
    double time;
    double value;
};

TEST(Track, InterpolatesBetweenKeysAndHoldsOutside) {
    // Over u = (time - 1) / 2 the samples fit 10 + 10·f(u): f = u for linear, u²(3 - 2u) for
    // smooth and u² for ramp, e.g. ramp at 2.5 s gives u = 0.75 and 10 + 5.625 = 15.625.
    const Sample samples[] = {
        {Interpolation::Step, 2.0, 10},      {Interpolation::Step, 2.999, 10},
        {Interpolation::Step, 3.0, 20},      // a step takes the next key exactly at its time
        {Interpolation::Linear, 1.5, 12.5},  {Interpolation::Linear, 2.0, 15},
        {Interpolation::Smooth, 1.5, 11.5625},  // u = 1/4: u²(3 - 2u) = 5/32
        {Interpolation::Smooth, 2.0, 15},    {Interpolation::Smooth, 2.5, 18.4375},
        {Interpolation::Ramp, 2.0, 12.5},    {Interpolation::Ramp, 2.5, 15.625},
        {Interpolation::Linear, 0.0, 10},    {Interpolation::Linear, 1.0, 10},  // at and before the first
        {Interpolation::Ramp, 3.0, 20},      {Interpolation::Smooth, 100.0, 20},  // at and after the last
    };
    // A fresh track per sample, so no sample depends on another; the message names the mode by its
    // number.
    for (const Sample& sample : samples)
        EXPECT_DOUBLE_EQ(TwoKeys(sample.mode).NumberAt(sample.time), sample.value)
            << "mode " << static_cast<int>(sample.mode) << " at " << sample.time;

    // A single key has no segment, so its value holds at every time, before, at and after it.
    Track single;
    single.keys = {NumberKey(2.0, 7, Interpolation::Linear)};
    for (const double time : {-5.0, 2.0, 9.0}) EXPECT_DOUBLE_EQ(single.NumberAt(time), 7);
}

// 0 at 0 s, 10 at 2 s, 0 at 4 s, 4 at 6 s; the first key moves on as
// `first` says, the second as a bezier, the third linearly.
Track BezierKeys(Interpolation first, std::optional<double> outSlope, std::optional<double> inSlope) {
    Track track;
    track.keys = {NumberKey(0, 0, first), NumberKey(2, 10, Interpolation::Bezier), NumberKey(4, 0, Interpolation::Linear),
                  NumberKey(6, 4, Interpolation::Step)};
    // Empty optionals leave both keys to their default slopes; each case sets only the slope it
    // tests.
    track.keys[0].outSlope = outSlope;
    track.keys[1].inSlope = inSlope;
    return track;
}

TEST(Track, BezierSegmentsFollowTheirSlopesOrASmoothCurve) {
    // The values fit a cubic Hermite curve with the slopes scaled by the 2 s segment: from 0 to 10
    // with slopes 5 and 0, at u = 0.5 the value is 0.5·10 + 0.125·(5·2) = 6.25; with slopes 0 and
    // 4 it is 5 - 0.125·(4·2) = 4.
    const struct {
        Interpolation first;
        std::optional<double> outSlope, inSlope;
        double time, value;
    } samples[] = {
        // Default slopes: one-sided at the first key (5 a second), through the
        // neighbours at the others ((0 - 0) / 4 at 2 s, (4 - 10) / 4 at 4 s).
        {Interpolation::Bezier, {}, {}, 1.0, 6.25},
        {Interpolation::Bezier, {}, {}, 0.5, 2.96875},
        {Interpolation::Bezier, {}, {}, 3.0, 5.375},
        {Interpolation::Bezier, {}, {}, 5.0, 2},  // the third key moves on linearly
        // Given slopes: the first key's out_slope and the second's in_slope.
        {Interpolation::Bezier, 0.0, 4.0, 1.0, 4},
        {Interpolation::Bezier, 0.0, 4.0, 0.5, 1.1875},
        {Interpolation::Bezier, 0.0, {}, 1.0, 5},
        // The key that starts a segment decides it: an in_slope after a linear key does nothing.
        {Interpolation::Linear, {}, 4.0, 1.0, 5},
        // The keys themselves, and held before the first and from the last.
        {Interpolation::Bezier, 0.0, 4.0, -1.0, 0}, {Interpolation::Bezier, 0.0, 4.0, 0.0, 0},
        {Interpolation::Bezier, 0.0, 4.0, 2.0, 10}, {Interpolation::Bezier, {}, {}, 6.0, 4},
        {Interpolation::Bezier, {}, {}, 9.0, 4},
    };
    // -99 in the message marks a slope that is not given.
    for (const auto& sample : samples)
        EXPECT_DOUBLE_EQ(BezierKeys(sample.first, sample.outSlope, sample.inSlope).NumberAt(sample.time), sample.value)
            << "at " << sample.time << " s, slopes " << sample.outSlope.value_or(-99) << ", "
            << sample.inSlope.value_or(-99);

    // Between two keys the default curve is the straight line.
    Track two = TwoKeys(Interpolation::Bezier);
    for (const double time : {1.5, 2.0, 2.75}) EXPECT_DOUBLE_EQ(two.NumberAt(time), 10 + 5 * (time - 1)) << time;
}

TEST(Track, WritesValuesAsTheProtocolDoes) {
    // TextAt writes into this caller's buffer and hands back a view of the text within it.
    char buffer[kTrackTextSize];
    Track number = TwoKeys(Interpolation::Linear);
    // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold, so it comes back as
    // 16777216.
    number.keys[1].number = 16777217;
    EXPECT_EQ(number.TextAt(0, buffer), "10.000000");
    EXPECT_EQ(number.TextAt(3, buffer), "16777216.000000");  // the 32-bit float, widened
    number.keys[1].number = 3.4e38;
    // A float near 3.4e38 has 39 digits before the point; with the point and six decimals the text
    // is 46 characters.
    EXPECT_EQ(number.TextAt(3, buffer).size(), 46u);
    // A bezier curve overshooting the float range hands over the largest float.
    number.keys[0] = NumberKey(1.0, 3.4e38, Interpolation::Bezier);
    // At 1.5 s, u = 0.25 and the out slope over the 2 s segment adds 0.140625·6e38 to 3.4e38,
    // about 4.2e38, past the float range, yet the text keeps the 46-character width of the largest
    // float.
    number.keys[0].outSlope = 3e38;
    EXPECT_EQ(number.TextAt(1.5, buffer).size(), 46u);

    Track boolean = TwoKeys(Interpolation::Step);
    // A boolean track keeps its value in `number`, 0 for false and 1 for true here.
    boolean.kind = TrackKind::Boolean;
    boolean.keys[0].number = 0;
    boolean.keys[1].number = 1;
    // 2.9 s still lies in the first key's step; the second key takes over only from 3 s.
    EXPECT_EQ(boolean.TextAt(2.9, buffer), "false");
    EXPECT_EQ(boolean.TextAt(3, buffer), "true");

    Track text = TwoKeys(Interpolation::Step);
    text.kind = TrackKind::Text;
    text.keys[0].text = "one";
    text.keys[1].text = "two";
    EXPECT_EQ(text.TextAt(0, buffer), "one");
    EXPECT_EQ(text.TextAt(3, buffer), "two");
}

TEST(Track, KeysAreSetInTimeOrderAndRemovedNearATime) {
    Track track = TwoKeys(Interpolation::Smooth);  // 10 at 1 s, 20 at 3 s
    // A key at a new time is put in its place by time: 2 s between 1 and 3, 0.5 s at the front.
    track.SetKey(NumberKey(2.0, 15, Interpolation::Linear));
    track.SetKey(NumberKey(0.5, 5, Interpolation::Linear));
    // A key at a time already taken updates that key's value but keeps its interpolation.
    track.SetKey(NumberKey(1.0, 11, Interpolation::Step));  // replaces the value, keeps "smooth"
    ASSERT_EQ(track.keys.size(), 4u);
    const double times[] = {0.5, 1.0, 2.0, 3.0};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(track.keys[i].time, times[i]);
    EXPECT_DOUBLE_EQ(track.keys[1].number, 11);
    EXPECT_EQ(track.keys[1].interpolation, Interpolation::Smooth);

    // The keys nearest 2.5 s lie 0.5 s away, beyond the 0.2 s reach, so nothing is removed and
    // false comes back.
    EXPECT_FALSE(track.RemoveKeyNear(2.5, 0.2));
    EXPECT_TRUE(track.RemoveKeyNear(1.9, 0.2));  // the key at 2 s
    // When two keys lie at the same distance, the earlier one (0.5 s) goes, leaving keys at 1 s
    // and 3 s.
    EXPECT_TRUE(track.RemoveKeyNear(0.75, 0.25));  // 0.5 and 1.0 lie as near: the first
    ASSERT_EQ(track.keys.size(), 2u);
    EXPECT_DOUBLE_EQ(track.keys[0].time, 1.0);
}

// An empty reason means the key may be animated; any other text says why not.
TEST(Track, AnimatableKeysAreThoseReadAfterInit) {
    const auto WhyNotAnimatable = [](const char* effect, const char* key) {
        return fxhost::WhyNotAnimatable(*TestCatalog().Find(effect), key);
    };
    EXPECT_EQ(WhyNotAnimatable("Blur", "Alpha"), "");
    EXPECT_EQ(WhyNotAnimatable("Clear", "Red"), "");  // read again by Prepare
    EXPECT_EQ(WhyNotAnimatable("CamReader", "Hz"), "");
    EXPECT_NE(WhyNotAnimatable("Blur", "XRes"), "");
    EXPECT_NE(WhyNotAnimatable("CamReader", "Fov"), "");
    EXPECT_NE(WhyNotAnimatable("CamReader", "File"), "");
    EXPECT_NE(WhyNotAnimatable("CamNoise", "CamReader"), "");
    EXPECT_NE(WhyNotAnimatable("Visor", "Camera"), "");
    EXPECT_NE(WhyNotAnimatable("TextWrite", "Priority"), "");
}

// One instance of each kind these tests animate: b for numbers, t for text and p for booleans and
// objects; bpm 120 means two beats a second.
constexpr const char* kInstances = R"([timeline]
bpm = 120
[[effect]]
id = "b"
effect = "Blur"
[[effect]]
id = "t"
effect = "TextWrite"
[[effect]]
id = "p"
effect = "Probe"
)";  // eleven lines: a track's [[track]] is line 12, its target line 13

// Keys may give seconds (`time`) or beats (`beat`), mixed within one track.
TEST(Track, TimelineReadsTracksInBeatsOrSecondsWithDefaultInterpolations) {
    const Timeline timeline = ParseTestTimeline(std::string(kInstances) + R"([[track]]
target = "b.Alpha"
keys = [
  { time = 0, value = 1 },
  { beat = 4, value = 0.5, interpolation = "ramp" },
  { time = 2.5, value = 2, interpolation = "step" },
]
[[track]]
target = "t.Text"
keys = [{ beat = 1, value = "á" }, { beat = 2, value = "b", interpolation = "step" }]
[[track]]
target = "p.On"
keys = [{ time = 0.5, value = true }]
)");
    ASSERT_EQ(timeline.tracks.size(), 3u);
    const Track& alpha = timeline.tracks[0];
    EXPECT_EQ(alpha.id, "b");
    EXPECT_EQ(alpha.key, "Alpha");
    EXPECT_EQ(alpha.kind, TrackKind::Number);  // whole and decimal numbers mix
    EXPECT_EQ(alpha.line, 12);
    ASSERT_EQ(alpha.keys.size(), 3u);
    // 4 beats at 2 beats a second: 2.0 s.
    EXPECT_DOUBLE_EQ(alpha.keys[1].time, 2.0);  // 4 beats at 120 per minute
    EXPECT_EQ(alpha.keys[0].interpolation, Interpolation::Linear);
    EXPECT_EQ(alpha.keys[1].interpolation, Interpolation::Ramp);
    EXPECT_EQ(alpha.keys[2].line, 17);
    const Track& text = timeline.tracks[1];
    EXPECT_EQ(text.kind, TrackKind::Text);
    EXPECT_EQ(text.keys[0].text, "á");
    EXPECT_DOUBLE_EQ(text.keys[1].time, 1.0);
    // A text key with no interpolation given steps, while a number key moves on linearly.
    EXPECT_EQ(text.keys[0].interpolation, Interpolation::Step);
    EXPECT_EQ(timeline.tracks[2].kind, TrackKind::Boolean);
}

// A slope on a beat key is read per beat and turned into per second, so it doubles at 120 bpm; a
// key given in seconds keeps its slope as written.
TEST(Track, SlopesCountAsTheirKeysCount) {
    const Timeline timeline = ParseTestTimeline(std::string(kInstances) + R"([[track]]
target = "b.Alpha"
keys = [
  { time = 0, value = 0, interpolation = "bezier", out_slope = 0.5 },
  { beat = 2, value = 1, interpolation = "bezier", in_slope = -0.5, out_slope = 0.25 },
  { time = 3, value = 0, in_slope = 1.5 },
]
)");
    const std::vector<TrackKey>& keys = timeline.tracks[0].keys;
    EXPECT_EQ(keys[0].outSlope, 0.5);  // per second
    // -0.5 per beat times 2 beats a second is -1 per second.
    EXPECT_EQ(keys[1].inSlope, -1.0);  // per beat, at 120 beats a minute
    EXPECT_EQ(keys[1].outSlope, 0.5);
    EXPECT_EQ(keys[2].inSlope, 1.5);
    EXPECT_FALSE(keys[0].inSlope);
    EXPECT_EQ(keys[1].interpolation, Interpolation::Bezier);
}

TEST(Track, SetOnTheCommandLineReplacesTheTrack) {
    Timeline timeline = ParseTestTimeline(std::string(kInstances) +
                                          "[[track]]\ntarget = \"b.Alpha\"\nkeys = [{ time = 0, value = 1 }]\n");
    // A command-line value for a key leaves no track for that key.
    ApplyOverride(timeline, "b.Alpha=0", TestCatalog());
    EXPECT_TRUE(timeline.tracks.empty());
}

// One parse that must be refused; `name` names the test case.
struct Refusal {
    const char* name;
    const char* track;    // [[track]] from line 12
    const char* message;  // expected within what()
};

class TrackRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(TrackRefusal, NamesFileLineAndReason) {
    // The refusal text must contain the expected message; the whole text is printed when it does
    // not.
    const std::string refusal = RefusalOf(std::string(kInstances) + GetParam().track);
    EXPECT_NE(refusal.find(GetParam().message), std::string::npos) << refusal;
}

// Lines count from kInstances: [[track]] on 12, target on 13, keys on 14 and one-per-line keys
// from 15 on. Beat 2 is 1 s at 120 bpm, hence the clash with time = 1. A slope of 3e38 per beat
// becomes 6e38 per second, beyond the float range.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackRefusal,
    ::testing::Values(
        Refusal{"UnknownInstance", "[[track]]\ntarget = \"x.Alpha\"\nkeys = [{ time = 0, value = 1 }]\n",
                "test.toml:13: track target names unknown id 'x'"},
        Refusal{"UnknownKey", "[[track]]\ntarget = \"b.Alfa\"\nkeys = [{ time = 0, value = 1 }]\n",
                "test.toml:13: effect Blur has no parameter 'Alfa'"},
        Refusal{"NoDot", "[[track]]\ntarget = \"Alpha\"\nkeys = [{ time = 0, value = 1 }]\n",
                "test.toml:13: target must be \"id.Key\""},
        Refusal{"ObjectKey", "[[track]]\ntarget = \"p.Client\"\nkeys = [{ time = 0, value = \"b\" }]\n",
                "test.toml:13: Client is an object parameter"},
        Refusal{"IntervalKey", "[[track]]\ntarget = \"b.TEnd\"\nkeys = [{ time = 0, value = 1 }]\n",
                "test.toml:13: TEnd cannot be animated"},
        Refusal{"ReadOnlyAtInit", "[[track]]\ntarget = \"b.XRes\"\nkeys = [{ time = 0, value = 1 }]\n",
                "test.toml:13: Blur reads XRes only at Init"},
        Refusal{"OutOfOrder",
                "[[track]]\ntarget = \"b.Alpha\"\nkeys = [\n{ time = 2, value = 1 },\n{ time = 1, value = 0 },\n]\n",
                "test.toml:16: keys out of time order: 1 s comes after 2 s"},
        Refusal{"TwoKeysAtOneTime",
                "[[track]]\ntarget = \"b.Alpha\"\nkeys = [\n{ time = 1, value = 1 },\n{ beat = 2, value = 0 },\n]\n",
                "test.toml:16: two keys at 1 s"},
        Refusal{"UnknownInterpolation",
                "[[track]]\ntarget = \"b.Alpha\"\nkeys = [{ time = 0, value = 1, interpolation = \"cubic\" }]\n",
                "test.toml:14: unknown interpolation 'cubic'"},
        Refusal{"TextThatMoves",
                "[[track]]\ntarget = \"t.Text\"\nkeys = [{ time = 0, value = \"a\", interpolation = \"linear\" }]\n",
                "test.toml:14: a track of a text only steps"},
        Refusal{"BooleanThatMoves",
                "[[track]]\ntarget = \"p.On\"\nkeys = [{ time = 0, value = true, interpolation = \"smooth\" }]\n",
                "test.toml:14: a track of a boolean only steps"},
        Refusal{"MixedKinds",
                "[[track]]\ntarget = \"t.X\"\nkeys = [\n{ time = 0, value = 1 },\n{ time = 1, value = \"a\" },\n]\n",
                "test.toml:16: value is a text but the track's first key a number"},
        Refusal{"BezierText",
                "[[track]]\ntarget = \"t.Text\"\nkeys = [{ time = 0, value = \"a\", interpolation = \"bezier\" }]\n",
                "test.toml:14: a track of a text only steps"},
        Refusal{"SlopeOnALinearKey", "[[track]]\ntarget = \"b.Alpha\"\nkeys = [{ time = 0, value = 1, out_slope = 2 }]\n",
                "test.toml:14: out_slope needs interpolation = \"bezier\""},
        Refusal{"InSlopeAfterALinearKey",
                "[[track]]\ntarget = \"b.Alpha\"\nkeys = [\n{ time = 0, value = 1, interpolation = \"bezier\" },\n"
                "{ time = 1, value = 0, in_slope = 1 },\n{ time = 2, value = 1, in_slope = 1 },\n]\n",
                "test.toml:17: in_slope needs interpolation = \"bezier\" on the key before"},
        Refusal{"InSlopeOnTheFirstKey",
                "[[track]]\ntarget = \"b.Alpha\"\nkeys = [{ time = 0, value = 1, interpolation = \"bezier\", in_slope = 1 }]\n",
                "test.toml:14: in_slope needs interpolation"},
        Refusal{"SlopeNotFinite",
                "[[track]]\ntarget = \"b.Alpha\"\nkeys = [{ time = 0, value = 1, interpolation = \"bezier\", out_slope = nan }]\n",
                "test.toml:14: out_slope must be a finite number"},
        Refusal{"SlopeNotANumber",
                "[[track]]\ntarget = \"b.Alpha\"\nkeys = [{ time = 0, value = 1, interpolation = \"bezier\", out_slope = \"up\" }]\n",
                "test.toml:14: out_slope must be a number"},
        Refusal{"SlopeBeyondFloat",
                "[[track]]\ntarget = \"b.Alpha\"\nkeys = [{ beat = 0, value = 1, interpolation = \"bezier\", out_slope = 3e38 }]\n",
                "test.toml:14: out_slope lies beyond the 32-bit float range"},
        Refusal{"TimeAndBeat", "[[track]]\ntarget = \"b.Alpha\"\nkeys = [{ time = 0, beat = 0, value = 1 }]\n",
                "test.toml:14: a track key needs a time or a beat, not both"},
        Refusal{"NoKeys", "[[track]]\ntarget = \"b.Alpha\"\nkeys = []\n", "test.toml:14: [[track]] needs keys"},
        Refusal{"BeyondFloat", "[[track]]\ntarget = \"b.Alpha\"\nkeys = [{ time = 0, value = 1e39 }]\n",
                "test.toml:14: value lies beyond the 32-bit float range"},
        Refusal{"TwoTracksForOneKey",
                "[[track]]\ntarget = \"b.Zoom\"\nkeys = [{ time = 0, value = 1 }]\n"
                "[[track]]\ntarget = \"b.Zoom\"\nkeys = [{ time = 0, value = 2 }]\n",
                "test.toml:16: a second track for 'b.Zoom' (the first at line 12)"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Track, BeatsNeedBpm) {
    EXPECT_EQ(RefusalOf("[[effect]]\nid = \"b\"\neffect = \"Blur\"\n"
                        "[[track]]\ntarget = \"b.Alpha\"\nkeys = [{ beat = 4, value = 1 }]\n"),
              "test.toml:6: beat needs bpm in [timeline]");
}

// The music file must exist when the timeline is read, so one is written to the test's temporary
// folder and removed at the end.
TEST(Track, MusicMustBeReadable) {
    const std::string effect = "[[effect]]\nid = \"b\"\neffect = \"Blur\"\n";
    EXPECT_EQ(RefusalOf("[timeline]\nmusic = \"no/such/music.ogg\"\n" + effect),
              "test.toml:2: music file 'no/such/music.ogg' cannot be read");
    const std::string music = ::testing::TempDir() + "track-test-music.ogg";
    std::ofstream(music) << "anything";
    const Timeline timeline =
        ParseTestTimeline("[timeline]\nmusic = \"" + music + "\"\nmusic_offset = -1.5\n" + effect);
    EXPECT_EQ(timeline.music, music);
    EXPECT_DOUBLE_EQ(timeline.musicOffset, -1.5);
    EXPECT_EQ(RefusalOf("[timeline]\nmusic = \"" + music + "\"\nmusic_offset = 1e9\n" + effect),
              "test.toml:3: music_offset must lie within a day (86400 s) of the timeline's time 0");
    std::filesystem::remove(music);
    EXPECT_EQ(RefusalOf("[timeline]\nmusic_offset = 1\n" + effect), "test.toml:2: music_offset without music");
}

// "a" animates a number from the start; "b" starts late and animates a text
// that changes once while it is not yet rendering.
constexpr const char* kAnimatedProbes = R"(
[timeline]
fps = 4
end = 1.0
[[effect]]
id = "a"
effect = "Probe"
Name = "a"
Level = 5
[[effect]]
id = "b"
effect = "Probe"
Name = "b"
Priority = -1
TStart = 0.5
[[track]]
target = "a.Level"
keys = [{ time = 0.25, value = 1 }, { time = 0.75, value = 3 }]
[[track]]
target = "b.Word"
keys = [{ time = 0, value = "x" }, { time = 0.25, value = "y" }, { time = 0.5, value = "z" }]
)";

// With fps 4 and end 1.0 the renders fall at 0, 0.25, 0.5 and 0.75 s; between its keys at 0.25 and
// 0.75 s, a.Level moves linearly from 1 to 3, giving 2 at 0.5 s. b's Render gives 0.000 at 0.5 s,
// time counted from its TStart.
TEST(Runner, HandsTrackValuesOverWhenTheirTextChanges) {
    const std::vector<std::string> expected = {
        "?.Set(SystemHandler, object)", "?.Set(TStart, 0)", "?.Set(TEnd, 1)", "?.Set(Priority, 0)",
        "a.Set(Name, a)", "a.Set(Level, 5)",
        "a.Set(Level, 1.000000)",  // the track's value at the start, right after the static ones
        "?.Set(SystemHandler, object)", "?.Set(TStart, 0.5)", "?.Set(TEnd, 1)", "?.Set(Priority, -1)",
        "b.Set(Name, b)", "b.Set(Word, x)",
        "a.Init", "b.Init", "a.Prepare", "b.Prepare",
        // t = 0 and 0.25: a's value is still 1, b does not render ("y" is never sent).
        "a.Render(0.000, 0.000)", "a.Render(0.250, 0.250)",
        // t = 0.5: every change before the renders, then Prepare before each changed one.
        "b.Set(Word, z)", "a.Set(Level, 2.000000)",
        "b.Prepare", "b.Render(0.500, 0.000)", "a.Prepare", "a.Render(0.500, 0.500)",
        // t = 0.75: a reaches its last key, b's text holds.
        "a.Set(Level, 3.000000)", "b.Render(0.750, 0.500)", "a.Prepare", "a.Render(0.750, 0.750)",
        "b.Close", "a.Close", "b.destroy", "a.destroy"};
    // The whole call log must match in order, so a change in when values are set or Prepare runs
    // shows here.
    EXPECT_EQ(ProbeRun(ParseTestTimeline(kAnimatedProbes), {0, 1, 2, 3}), expected);
}

}  // namespace
}  // namespace fxhost::test
