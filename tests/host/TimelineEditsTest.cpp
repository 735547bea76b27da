// Writing edited values back into a timeline's text: only those values change.
#include <gtest/gtest.h>

#include "host/model/Timeline.h"
#include "host/model/TimelineEdits.h"

namespace fxhost {
namespace {

constexpr const char* kTimeline = R"(# the demo's title
[[effect]]
id = "clear"   # background
effect = "Clear"
Screen = true
Red = 0.1      # dark

[[effect]]
id = "title"
effect = "TextWrite"
Text = "¡Hola, señor!"  # a greeting
X = 0.2
)";

TEST(TimelineEdits, ReplaceOnlyTheValuesKeepingCommentsAndLayout) {
    const struct {
        ValueEdit edit;
        const char* before;
        const char* after;
    } cases[] = {
        {{"clear", "Red", "0.75"}, "Red = 0.1      # dark", "Red = 0.75      # dark"},
        {{"clear", "Screen", "false"}, "Screen = true", "Screen = false"},
        // After a multi-byte text on the same line, the offsets still hold.
        {{"title", "Text", "Adiós \"amigo\"\\"}, R"(Text = "¡Hola, señor!"  # a greeting)",
         R"(Text = "Adiós \"amigo\"\\"  # a greeting)"},
        {{"title", "X", "0.5"}, "X = 0.2\n", "X = 0.5\n"},
        // A text where a number stood is written as a TOML string.
        {{"title", "X", "left"}, "X = 0.2\n", "X = \"left\"\n"},
        // Not in the file: added after the table's last value.
        {{"clear", "Green", "0.5"}, "Red = 0.1      # dark\n", "Red = 0.1      # dark\nGreen = 0.5\n"},
        {{"title", "Y", "0.9"}, "X = 0.2\n", "X = 0.2\nY = 0.9\n"},
    };
    for (const auto& c : cases) {
        std::string expected = kTimeline;
        expected.replace(expected.find(c.before), std::string(c.before).size(), c.after);
        EXPECT_EQ(ApplyEdits(kTimeline, "t.toml", {c.edit}), expected) << c.edit.key << " = " << c.edit.text;
    }
}

TEST(TimelineEdits, SeveralEditsAndTheLastOfTwoToTheSameValue) {
    const std::string saved = ApplyEdits(
        kTimeline, "t.toml", {{"clear", "Red", "0.2"}, {"title", "X", "0.3"}, {"clear", "Red", "0.4"}});
    std::string expected = kTimeline;
    expected.replace(expected.find("Red = 0.1"), 9, "Red = 0.4");
    expected.replace(expected.find("X = 0.2"), 7, "X = 0.3");
    EXPECT_EQ(saved, expected);
}

TEST(TimelineEdits, TracksReplaceTheirKeysInPlaceOrAreAddedAtTheEnd) {
    const std::string withTrack = "[timeline]\nbpm = 120\n" + std::string(kTimeline) + R"(
# the background breathes
[[track]]
target = "clear.Red"   # by beats
keys = [{ beat = 0, value = 0.1 }, { beat = 4, value = 0.5, interpolation = "step" }]
# the end of the track
)";
    Track red{"clear", "Red", TrackKind::Number, {}, 0};
    red.keys = {NumberKey(0, 0.1, Interpolation::Smooth), NumberKey(1.5, 0.25, Interpolation::Linear),
                NumberKey(2, 0.5, Interpolation::Step)};
    red.keys[0].beat = 0;
    red.keys[2].beat = 4;
    Track text{"title", "Text", TrackKind::Text, {}, 0};
    TrackKey word;
    word.time = 1;
    word.text = "\"hi\"";
    text.keys = {word};

    std::string expected = withTrack;
    const std::string keys = "keys = [{ beat = 0, value = 0.1 }, { beat = 4, value = 0.5, interpolation = \"step\" }]";
    expected.replace(expected.find(keys), keys.size(),
                     "keys = [\n"
                     "  { beat = 0, value = 0.1, interpolation = \"smooth\" },\n"
                     "  { beat = 3, value = 0.25 },\n"  // added among keys in beats: in beats
                     "  { beat = 4, value = 0.5, interpolation = \"step\" },\n"
                     "]");
    // A value added to the last [[effect]] stays in it, before the new table.
    expected.replace(expected.find("X = 0.2\n"), 8, "X = 0.2\nY = 0.5\n");
    expected += "\n[[track]]\ntarget = \"title.Text\"\nkeys = [\n  { time = 1, value = \"\\\"hi\\\"\" },\n]\n";
    EXPECT_EQ(ApplyEdits(withTrack, "t.toml", {{"title", "Y", "0.5"}}, {&red, &text}), expected);

    // In a file that ends with the table that gets the new value.
    std::string plain = kTimeline;
    EXPECT_EQ(ApplyEdits(plain, "t.toml", {{"title", "Y", "0.5"}}, {&text}),
              plain + "Y = 0.5\n\n[[track]]\ntarget = \"title.Text\"\nkeys = [\n  { time = 1, value = \"\\\"hi\\\"\" },\n]\n");
}

// Placement values are floats to the model: written as the shortest number
// that reads back as that float, in beats where the file gives beats.
TEST(TimelineEdits, IntervalsKeepTheirBeatsAndShortestNumbers) {
    constexpr const char* kPulse = R"([[effect]]
id = "pulse"
effect = "CamPulse"
TStart = { beat = 16 }   # on the beat
TEnd = 9.5
)";
    const std::string placed = "[timeline]\nbpm = 120\n" + std::string(kPulse);
    const struct {
        ValueEdit edit;
        const char* before;
        const char* after;
    } cases[] = {
        {{"pulse", "TStart", "8.5"}, "TStart = { beat = 16 }", "TStart = { beat = 17 }"},
        {{"pulse", "TStart", "8.1"}, "TStart = { beat = 16 }", "TStart = { beat = 16.2 }"},
        {{"pulse", "TStart", "-0.25"}, "TStart = { beat = 16 }", "TStart = { beat = -0.5 }"},
        // As the document writes a float, and as people type.
        {{"pulse", "TEnd", "8.10000038"}, "TEnd = 9.5", "TEnd = 8.1"},
        {{"pulse", "TEnd", ".5"}, "TEnd = 9.5", "TEnd = 0.5"},
        {{"pulse", "TEnd", "1e1"}, "TEnd = 9.5", "TEnd = 10"},
        {{"pulse", "Priority", "2.000"}, "TEnd = 9.5\n", "TEnd = 9.5\nPriority = 2\n"},
    };
    for (const auto& c : cases) {
        std::string expected = placed;
        expected.replace(expected.find(c.before), std::string(c.before).size(), c.after);
        EXPECT_EQ(ApplyEdits(placed, "t.toml", {c.edit}), expected) << c.edit.key << " = " << c.edit.text;
    }
    // Without bpm a time is written in seconds.
    EXPECT_NE(ApplyEdits(kPulse, "t.toml", {{"pulse", "TStart", "8.5"}}).find("TStart = 8.5   # on the beat"),
              std::string::npos);
}

TEST(TimelineEdits, KeysAreWrittenAsShortNumbersWithTheirSlopes) {
    Track track{"clear", "Red", TrackKind::Number, {}, 0};
    track.keys = {NumberKey(static_cast<float>(4.48), 0.1, Interpolation::Bezier),
                  NumberKey(static_cast<float>(5.1), 1.0 / 3, Interpolation::Linear),
                  NumberKey(6, 1e20, Interpolation::Bezier), NumberKey(7, 1.2345678901234567e20, Interpolation::Step)};
    track.keys[0].outSlope = 0.2;
    track.keys[1].inSlope = -1.5;
    track.keys[1].outSlope = 9;  // a linear key's: shapes nothing, not written
    track.keys[2].inSlope = 4;   // after a linear key: not written either
    track.keys[3].inSlope = 0.75;
    EXPECT_EQ(KeysToml(track), "[\n"
                               "  { time = 4.48, value = 0.1, interpolation = \"bezier\", out_slope = 0.2 },\n"
                               "  { time = 5.1, value = 0.3333333333333333, in_slope = -1.5 },\n"
                               "  { time = 6, value = 1e20, interpolation = \"bezier\" },\n"
                               "  { time = 7, value = 1.2345678901234567e20, interpolation = \"step\", in_slope = 0.75 },\n"
                               "]");
    // In beats (90 a minute: 2 s are 3 beats), slopes per beat.
    track.keys[0].beat = 6.72;
    track.keys[0].outSlope = 1.5;
    track.keys[3].beat = 10;  // moved since it was read: 7 s are 10.5 beats
    EXPECT_EQ(KeysToml(track, 90), "[\n"
                                   "  { beat = 6.72, value = 0.1, interpolation = \"bezier\", out_slope = 1 },\n"
                                   "  { time = 5.1, value = 0.3333333333333333, in_slope = -1.5 },\n"
                                   "  { time = 6, value = 1e20, interpolation = \"bezier\" },\n"
                                   "  { beat = 10.5, value = 1.2345678901234567e20, interpolation = \"step\", in_slope = 0.5 },\n"
                                   "]");
}

TEST(TimelineEdits, RefusalsNameTheFile) {
    const struct {
        const char* text;
        ValueEdit edit;
        const char* reason;
    } cases[] = {
        {kTimeline, {"fog", "Red", "1"}, "t.toml: no [[effect]] with id 'fog'"},
        {"[[effect]]\nid = \"cam\"\nClient = [\"a\"]\n", {"cam", "Client", "b"}, "t.toml:1: Client links instances"},
        {"[[effect]\n", {"clear", "Red", "1"}, "t.toml:1: "},
    };
    for (const auto& c : cases) {
        try {
            ApplyEdits(c.text, "t.toml", {c.edit});
            ADD_FAILURE() << c.reason;
        } catch (const TimelineError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.reason, 0), 0u) << error.what();
        }
    }
}

}  // namespace
}  // namespace fxhost
