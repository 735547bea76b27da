/*
 * Tests conversion between Windows-1252 and UTF-8 in both directions, and a MessageLog that stamps
 * each report with its time and sender, folds repeats and sums them up at the end.
 */
#include <gtest/gtest.h>

#include "host/model/Text.h"
#include "host/run/MessageLog.h"

namespace fxhost {
namespace {

TEST(Text, Cp1252BecomesUtf8) {
    EXPECT_EQ(Cp1252ToUtf8("\xBF" "Donde esta la camara?"), "\xC2\xBF" "Donde esta la camara?");
    EXPECT_EQ(Cp1252ToUtf8("\x80\x97\xE9"), "\xE2\x82\xAC\xE2\x80\x94\xC3\xA9");  // euro, em dash, e acute
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xEF\xBF\xBD");                              // undefined byte
}

TEST(Text, Utf8BecomesCp1252AndUnmappableCharactersAQuestionMark) {
    EXPECT_EQ(Utf8ToCp1252("se\xC3\xB1" "al \xE2\x82\xAC"), "se\xF1" "al \x80");
    EXPECT_EQ(Utf8ToCp1252("\xE6\x97\xA5"), "?");      // a CJK character
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");            // cut sequence
    EXPECT_EQ(Utf8ToCp1252("\xFF\xFE"), "??");         // not UTF-8 at all
    // Round trip for every printable single byte; the five skipped bytes are left out because an
    // undefined byte, as 0x81 shows, becomes the replacement sequence and cannot come back
    // unchanged.
    for (int byte = 0x20; byte < 0x100; ++byte) {
        if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) continue;
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << byte;
    }
}

TEST(MessageLog, PrefixesTimeAndSenderAndCountsRepeats) {
    char buffer[512] = {};
    // One byte less than the buffer is given to the stream, so the zeroed last byte keeps the text
    // terminated for EXPECT_STREQ.
    std::FILE* out = fmemopen(buffer, sizeof buffer - 1, "w");
    {
        // The repeat summary is written when the log is destroyed at the end of this block, which
        // is why the stream is closed only afterwards.
        MessageLog log(out);
        log.Report(1.5f, "visor", "no camera");
        log.Report(1.54f, "visor", "no camera");
        log.Report(1.58f, "visor", "no camera");
        log.Report(2.0f, "blur", "no texture");
        // Count includes the two suppressed repeats, not only the printed lines.
        EXPECT_EQ(log.Count(), 4);
    }
    std::fclose(out);
    EXPECT_STREQ(buffer,
                 "[   1.500 s] visor: no camera\n"
                 "[   2.000 s] blur: no texture\n"
                 "visor: \"no camera\" repeated 2 more times\n");
}

}  // namespace
}  // namespace fxhost
