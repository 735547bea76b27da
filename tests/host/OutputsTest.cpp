/*
 * Checks the contact sheet and the PNG frame writer. A ContactSheet is built from a first frame, a
 * last frame and the picture size. It answers which frames it wants and tiles them in a grid with
 * 4-pixel gaps, and its pixels are inspected directly after Add. PngFramesOutput receives frames
 * that point at their RGBA pictures and writes them into a folder from several writer threads.
 * Finish is called before the files are decoded with stb_image, and a write failure surfaces as a
 * runtime_error.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#include "host/font/FontAtlas.h"
#include "host/model/Text.h"
#include "host/outputs/ContactSheet.h"
#include "host/outputs/PictureOutputs.h"

namespace fxhost {
namespace {

TEST(ContactSheet, TakesTwelveEvenlySpacedFramesFirstAndLastIncluded) {
    // Frames 10 to 120 span 110 frames, so twelve cells spaced evenly land every 110 / 11 = 10
    // frames, both ends included.
    const ContactSheet sheet(10, 120, 640, 480);
    std::vector<int> wanted;
    for (int i = 0; i <= 130; ++i)
        if (sheet.Wants(i)) wanted.push_back(i);
    // With the default layout each cell is half the picture, 640x480 becoming 320x240. The width
    // is one leading gap plus four columns of cell and gap: 4 + 4 * 324 = 1300.
    EXPECT_EQ(wanted, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}));
    // Four columns of 320 x 240 cells, three rows, 4-pixel gaps.
    EXPECT_EQ(sheet.SheetWidth(), 4 + 4 * 324);
    EXPECT_EQ(sheet.SheetHeight(), 4 + 3 * 244);
}

TEST(ContactSheet, ColumnsTileWidthAndLabelsShapeTheSheet) {
    const FontAtlas font(DefaultFontPath(), 12);
    // Frames 0 to 11 make twelve cells, which fill four rows of three. A 100-pixel cell keeps the
    // 160:120 aspect, so it is 75 pixels high.
    ContactSheet sheet(0, 11, 160, 120, SheetLayout{3, 100}, &font);
    // Three columns of 100 x 75 pictures, each over its label, four rows.
    ASSERT_GT(sheet.LabelHeight(), 12);
    EXPECT_EQ(sheet.SheetWidth(), 4 + 3 * 104);
    EXPECT_EQ(sheet.SheetHeight(), 4 + 4 * (75 + sheet.LabelHeight() + 4));
    // The label of cell 4 (second row, second column) lights its strip only.
    const auto brightest = [&](int x0, int y0, int x1, int y1) {
        // Returns the largest red byte in the rectangle [x0, x1) by [y0, y1), reading every fourth
        // byte.
        int most = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                most = std::max<int>(most, sheet.Pixels()[(static_cast<std::size_t>(y) * sheet.SheetWidth() + x) * 4]);
        return most;
    };
    // Cell 4 is in row 1 (4 / 3) and column 1 (4 % 3), so its x range is 4 + 104 = 108 to 208. Its
    // strip starts one full row (picture, label, gap) below the top gap, plus 75 pixels for its
    // own picture.
    const int stripTop = 4 + (75 + sheet.LabelHeight() + 4) + 75;
    EXPECT_LT(brightest(108, stripTop, 208, stripTop + sheet.LabelHeight()), 100);
    // An all-black picture is added, so only the label text can brighten the strip.
    sheet.Add(4, 0.16f, std::vector<std::uint8_t>(160 * 120 * 4, 0));
    EXPECT_GT(brightest(108, stripTop, 208, stripTop + sheet.LabelHeight()), 150);
    // Cell 3 (column 0, x from 4 to 104) shares the row but was never added, so its strip stays
    // dark: labels are drawn only on Add.
    EXPECT_LT(brightest(4, stripTop, 104, stripTop + sheet.LabelHeight()), 100);  // cell 3 not yet
}

TEST(ContactSheet, FewFramesGiveFewCells) {
    // With only two frames each cell keeps the full 64-pixel width rather than being scaled up.
    const ContactSheet sheet(5, 6, 64, 48);
    EXPECT_TRUE(sheet.Wants(5));
    EXPECT_TRUE(sheet.Wants(6));
    EXPECT_FALSE(sheet.Wants(7));
    EXPECT_EQ(sheet.SheetWidth(), 4 + 2 * (64 + 4));  // thumbnails never larger than the picture
}

// A picture that every PNG row filter meets: noise, flat runs and gradients.
std::vector<std::uint8_t> TestPicture(int width, int height, unsigned variant) {
    // The generator is seeded by variant, so each frame's picture can be reproduced and differs
    // from the others.
    std::mt19937 generator(variant);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // Every third row is noise. The other rows carry gradients in x and y, and blue is a
            // flat 200 on the left half.
            const bool noise = y % 3 == 0;
            p[0] = static_cast<std::uint8_t>(noise ? generator() : x);
            p[1] = static_cast<std::uint8_t>(noise ? generator() : y * 3);
            p[2] = static_cast<std::uint8_t>(x < width / 2 ? 200 : x + y);
            // Alpha is opaque everywhere, so writing the file as RGB loses nothing. stbi_load,
            // asked for four channels, fills alpha with 255 again, so the decoded bytes can match
            // exactly.
            p[3] = 255;
        }
    return rgba;
}

// Frames written by the writer threads decode to the pictures handed over.
TEST(PngFrames, WrittenOnWriterThreadsDecodeToThePictures) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "fx_png_frames";
    // The folder is cleared first, so files left from an earlier run cannot pass the checks.
    std::filesystem::remove_all(dir);
    constexpr int kWidth = 97, kHeight = 31, kFrames = 9;
    std::vector<std::vector<std::uint8_t>> pictures;
    {
        PngFramesOutput output(dir.string(), 3);
        for (int i = 0; i < kFrames; ++i) {
            pictures.push_back(TestPicture(kWidth, kHeight, static_cast<unsigned>(i)));
            // Frame numbers start at 100, and the file name follows the frame number rather than
            // the order of the calls.
            output.Frame({i + 100, 0.0f, kWidth, kHeight, &pictures.back()});
        }
        // Finish completes every write before the files are read back below.
        output.Finish();
    }
    for (int i = 0; i < kFrames; ++i) {
        // "%05d" pads to five digits, so frame 100 becomes frame_00100.png.
        const std::string path = (dir / Printf("frame_%05d.png", i + 100)).string();
        int width = 0, height = 0, channels = 0;
        stbi_uc* decoded = stbi_load(path.c_str(), &width, &height, &channels, 4);
        ASSERT_NE(decoded, nullptr) << path;
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);
        // channels reports what the file holds, three, even though four were requested.
        EXPECT_EQ(channels, 3);  // written as RGB
        EXPECT_TRUE(std::equal(pictures[i].begin(), pictures[i].end(), decoded)) << path;
        stbi_image_free(decoded);
    }
    std::filesystem::remove_all(dir);
}

TEST(PngFrames, AFileThatCannotBeWrittenFailsTheOutput) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "fx_png_gone";
    std::filesystem::remove_all(dir);
    PngFramesOutput output(dir.string(), 2);
    // The folder vanishes after the output is built, so the writes fail inside the writer threads.
    std::filesystem::remove_all(dir);  // the folder disappears under the run
    const std::vector<std::uint8_t> picture = TestPicture(8, 8, 1);
    // The failure may surface on a later Frame call or only at Finish, so both sit in the one
    // block that must throw.
    EXPECT_THROW(
        {
            for (int i = 0; i < 20; ++i) output.Frame({i, 0.0f, 8, 8, &picture});
            output.Finish();
        },
        std::runtime_error);
}

}  // namespace
}  // namespace fxhost
