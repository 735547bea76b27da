// Writing edited values back into a timeline's text: only those values change.
#include <gtest/gtest.h>

#include "TimelineEdits.h"
#include "host/Timeline.h"

namespace fxhost::studio {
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
}  // namespace fxhost::studio
