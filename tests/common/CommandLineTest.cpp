// The validators' messages stay short and say what is wrong with the value.
#include <gtest/gtest.h>

#include "common/CommandLine.h"

namespace fxhost {
namespace {

// Each validator returns an empty string when the text is accepted, and otherwise the exact
// message listed. The cases include trailing junk, NaN, overflow to infinity, and a .png that
// names a folder rather than the file's extension.
TEST(CommandLine, ValidatorsSayBrieflyWhatIsWrong) {
    const struct {
        CLI::Validator validator;
        const char* text;
        const char* message;  // empty: accepted
    } cases[] = {
        {NonNegative(), "0", ""},
        {NonNegative(), "2.5", ""},
        {NonNegative(), "-1", "-1 is negative; it must be 0 or more"},
        {NonNegative(), "soon", "'soon' is not a number"},
        {NonNegative(), "3x", "'3x' is not a number"},
        {NonNegative(), "nan", "nan is not a finite number"},
        {NonNegative(), "1e999", "1e999 is not a finite number"},
        {Positive(), "1e-3", ""},
        {Positive(), "0", "0 must be more than 0"},
        {PngName(), "shot.PNG", ""},
        {PngName(), "dir.png/shot.jpg", "dir.png/shot.jpg: only PNG is written; name a .png file"},
        {PngName(), "shot", "shot: only PNG is written; name a .png file"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        // CLI11 validators take the text by non-const reference, so each case passes its own copy.
        EXPECT_EQ(c.validator(text), c.message) << c.text;
    }
}

}  // namespace
}  // namespace fxhost
