// Writing edited values back into a timeline's text: only those values change.
#include <gtest/gtest.h>

#include "host/model/Timeline.h"
#include "host/studio/live/TimelineEdits.h"

namespace fxhost::studio {
namespace {

// A file with comments, aligned values and a multi-byte text, so the test can check that an edit
// keeps all of it, and that a value added to the last table goes at the very end.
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

// Each expected text is the file with only `before` swapped for `after`, so a change anywhere else
// fails the comparison; "0.75" keeps the six spaces after it, so the comment moves one column.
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
        // find takes the first match, and each `before` occurs only once in the file.
        expected.replace(expected.find(c.before), std::string(c.before).size(), c.after);
        EXPECT_EQ(ApplyEdits(kTimeline, "t.toml", {c.edit}), expected) << c.edit.key << " = " << c.edit.text;
    }
}

TEST(TimelineEdits, SeveralEditsAndTheLastOfTwoToTheSameValue) {
    // Two edits to clear.Red: only the last one, 0.4, reaches the text.
    const std::string saved = ApplyEdits(
        kTimeline, "t.toml", {{"clear", "Red", "0.2"}, {"title", "X", "0.3"}, {"clear", "Red", "0.4"}});
    std::string expected = kTimeline;
    // 9 and 7 are the lengths of "Red = 0.1" and "X = 0.2".
    expected.replace(expected.find("Red = 0.1"), 9, "Red = 0.4");
    expected.replace(expected.find("X = 0.2"), 7, "X = 0.3");
    EXPECT_EQ(saved, expected);
}

TEST(TimelineEdits, TracksReplaceTheirKeysInPlaceOrAreAddedAtTheEnd) {
    // The comments before, inside and after the track table have to survive the rewrite of its
    // keys.
    const std::string withTrack = std::string(kTimeline) + R"(
# the background breathes
[[track]]
target = "clear.Red"   # by beats
keys = [{ beat = 0, value = 0.1 }, { beat = 4, value = 0.5, interpolation = "step" }]
# the end of the track
)";
    Track red{"clear", "Red", TrackKind::Number, {}, 0};
    // Keys with a beat are written as beats and the others as time; Smooth is written out while
    // Linear is not, and the keys go one per line.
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
                     "  { time = 1.5, value = 0.25 },\n"
                     "  { beat = 4, value = 0.5, interpolation = \"step\" },\n"
                     "]");
    // A value added to the last [[effect]] stays in it, before the new table.
    expected.replace(expected.find("X = 0.2\n"), 8, "X = 0.2\nY = 0.5\n");
    // A track not in the file is appended after a blank line, its text escaped as a TOML string.
    expected += "\n[[track]]\ntarget = \"title.Text\"\nkeys = [\n  { time = 1, value = \"\\\"hi\\\"\" },\n]\n";
    EXPECT_EQ(ApplyEdits(withTrack, "t.toml", {{"title", "Y", "0.5"}}, {&red, &text}), expected);

    // In a file that ends with the table that gets the new value.
    std::string plain = kTimeline;
    // When the file ends with the table that gets the new value, the value is appended directly,
    // before the new track table.
    EXPECT_EQ(ApplyEdits(plain, "t.toml", {{"title", "Y", "0.5"}}, {&text}),
              plain + "Y = 0.5\n\n[[track]]\ntarget = \"title.Text\"\nkeys = [\n  { time = 1, value = \"\\\"hi\\\"\" },\n]\n");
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
            // rfind from position 0 tests that the message starts with the reason; for the
            // malformed header only the "t.toml:1: " prefix is fixed.
            EXPECT_EQ(std::string(error.what()).rfind(c.reason, 0), 0u) << error.what();
        }
    }
}

}  // namespace
}  // namespace fxhost::studio
