// The text parameter protocol, through real effects: each kind of key, exact
// name matching, and the records an unknown key must leave alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/Blur.h"
#include "effects/Clear.h"
#include "effects/TextWrite.h"

namespace fx {
namespace {

// The record starts as "untouched", so a key that GetParameter does not answer reads back as that
// word.
std::string Get(Effect& effect, const char* key) {
    ParameterValue value{"untouched", nullptr};
    effect.GetParameter(key, &value);
    return value.text;
}

// Writes with a null object, the form every text key is set with.
void Set(Effect& effect, const char* key, const std::string& text) {
    effect.SetParameter(key, ParameterValue{text, nullptr});
}

struct RoundTrip {
    const char* key;
    const char* written;
    const char* readBack;
};

// Each case writes one text to a fresh Blur and expects its formatted read-back.
class BlurRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(BlurRoundTrip, ReadsBackAsFormattedText) {
    Blur blur;
    Set(blur, GetParam().key, GetParam().written);
    EXPECT_EQ(Get(blur, GetParam().key), GetParam().readBack);
}

// Floats read back with six decimals. XRes and YRes keep whole numbers, so 300.9 gives 300 and
// -7.9 gives -7, and 1e30 saturates at 2147483647. Texts with no leading number leave Alpha at its
// initial 0.8.
INSTANTIATE_TEST_SUITE_P(
    FloatsAndWholeNumbers, BlurRoundTrip,
    ::testing::Values(RoundTrip{"TStart", "2.5", "2.500000"},
                      RoundTrip{"TStart", "  3x", "3.000000"},    // leading blanks, trailing junk
                      RoundTrip{"TEnd", "1e2", "100.000000"},
                      RoundTrip{"Priority", "-0.25", "-0.250000"},
                      RoundTrip{"Alpha", "0.8", "0.800000"},
                      RoundTrip{"Zoom", "25", "25.000000"},
                      RoundTrip{"XRes", "300.9", "300.000000"},   // truncated toward zero
                      RoundTrip{"YRes", "-7.9", "-7.000000"},
                      RoundTrip{"XRes", "1e30", "2147483647.000000"},  // saturates
                      RoundTrip{"Alpha", "", "0.800000"},         // not a number: unchanged
                      RoundTrip{"Alpha", "abc", "0.800000"}));

struct BooleanCase {
    const char* written;
    const char* readBack;
};

class BooleanRoundTrip : public ::testing::TestWithParam<BooleanCase> {};

// Screen accepts the words true and false or a number, and any non-zero number reads back as true.
// "TRUE" is neither word nor number, so the initial false stays.
TEST_P(BooleanRoundTrip, TrueFalseOrNonZeroNumber) {
    Clear clear;
    Set(clear, "Screen", GetParam().written);
    EXPECT_EQ(Get(clear, "Screen"), GetParam().readBack);
}

INSTANTIATE_TEST_SUITE_P(Texts, BooleanRoundTrip,
                         ::testing::Values(BooleanCase{"true", "true"}, BooleanCase{"false", "false"},
                                           BooleanCase{"1", "true"}, BooleanCase{"0", "false"},
                                           BooleanCase{"7", "true"}, BooleanCase{"-1", "true"},
                                           BooleanCase{"5", "true"},
                                           BooleanCase{"TRUE", "false"},  // not a number: unchanged
                                           BooleanCase{"", "false"}));

// Each near miss differs only by a blank, letter case or length, and Alpha must stay at 0.8 after
// each one. A null key is ignored as well.
TEST(ParameterProtocol, NamesMatchExactlyOrNotAtAll) {
    Blur blur;
    for (const char* near : {"Alpha ", "alpha", "ALPHA", "Alph", " Alpha", ""}) {
        Set(blur, near, "0.1");
        EXPECT_EQ(blur.Alpha, 0.8f) << '"' << near << '"';
    }
    blur.SetParameter(nullptr, ParameterValue{"0.1", nullptr});
    EXPECT_EQ(blur.Alpha, 0.8f);
}

// A Get on a key with nothing to read must leave both fields alone. SystemHandler can be set but
// is not answered, and "Alpha " fails exact matching.
TEST(ParameterProtocol, UnknownOrWriteOnlyKeyLeavesCallerRecordUntouched) {
    Blur blur;
    int marker = 0;
    for (const char* key : {"Nothing", "SystemHandler", "Alpha "}) {
        ParameterValue value{"keep", &marker};
        blur.GetParameter(key, &value);
        EXPECT_EQ(value.text, "keep") << key;
        EXPECT_EQ(value.object, &marker) << key;
    }
}

// The SystemHandler key takes only the pointer, and its text "9.5" reaches no float field. The
// pointer value 0x1234 is only stored and compared here.
TEST(ParameterProtocol, ObjectKeyStoresOnlyTheObject) {
    Blur blur;
    auto* host = reinterpret_cast<SystemHandler*>(0x1234);
    blur.SetParameter("SystemHandler", ParameterValue{"9.5", host});
    EXPECT_EQ(blur.host, host);
    EXPECT_EQ(blur.Alpha, 0.8f);
    EXPECT_EQ(blur.TStart, 0.0f);
}

// Text holds at most 199 characters. A 199-character text comes back whole, a 5000-character one
// comes back cut to 199, an empty one clears it, and '%' passes through unchanged.
TEST(ParameterProtocol, TextIsCopiedWholeUpTo199Characters) {
    TextWrite text;
    Set(text, "Text", "Hello, 100% sure");
    EXPECT_EQ(Get(text, "Text"), "Hello, 100% sure");

    const std::string fits(199, 'a');
    Set(text, "Text", fits);
    EXPECT_EQ(Get(text, "Text"), fits);

    Set(text, "Text", std::string(5000, 'b'));
    EXPECT_EQ(Get(text, "Text"), std::string(199, 'b'));

    Set(text, "Text", "");
    EXPECT_EQ(Get(text, "Text"), "");
}

// The answer replaces the caller's longer text entirely instead of overwriting only its start.
TEST(ParameterProtocol, GetReplacesTheWholeText) {
    Clear clear;
    Set(clear, "Red", "0.5");
    ParameterValue value{"a much longer previous text than the answer", nullptr};
    clear.GetParameter("Red", &value);
    EXPECT_EQ(value.text, "0.500000");
}

// 3.4e38 written with six decimals is 39 integer digits plus ".000000", 46 characters in all. Only
// the length is compared, so the full width must survive formatting.
TEST(ParameterProtocol, HugeFloatFormatsWithoutLoss) {
    Clear clear;
    Set(clear, "Red", "3.4e38");
    EXPECT_EQ(Get(clear, "Red").size(), std::string("340000000000000000000000000000000000000.000000").size());
}

}  // namespace
}  // namespace fx
