#include <gtest/gtest.h>

#include "host/ContactSheet.h"

namespace fxhost {
namespace {

TEST(ContactSheet, TakesTwelveEvenlySpacedFramesFirstAndLastIncluded) {
    const ContactSheet sheet(10, 120, 640, 480);
    std::vector<int> wanted;
    for (int i = 0; i <= 130; ++i)
        if (sheet.Wants(i)) wanted.push_back(i);
    EXPECT_EQ(wanted, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}));
    // Four columns of 160 x 120 cells, three rows, 4-pixel gaps.
    EXPECT_EQ(sheet.SheetWidth(), 4 + 4 * 164);
    EXPECT_EQ(sheet.SheetHeight(), 4 + 3 * 124);
}

TEST(ContactSheet, FewFramesGiveFewCells) {
    const ContactSheet sheet(5, 6, 64, 48);
    EXPECT_TRUE(sheet.Wants(5));
    EXPECT_TRUE(sheet.Wants(6));
    EXPECT_FALSE(sheet.Wants(7));
    EXPECT_EQ(sheet.SheetWidth(), 4 + 2 * (64 + 4));  // thumbnails never larger than the picture
}

}  // namespace
}  // namespace fxhost
