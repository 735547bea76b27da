// fxcam plot: a PNG of the asked size with the keys where the layout puts them,
// labelled with their times, a side view in which a flight along z is a line,
// and a scale bar of a round length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>

#include <stb/stb_image.h>

#include "PathPlot.h"
#include "common/CameraKeys.h"

namespace fx {
namespace {

TEST(FxcamPlot, WritesAPictureOfTheAskedSizeWithTheKeysMarkedInBothViews) {
    // A straight path: its extent is that of its keys, so the test knows the layout.
    const tools::CameraKeys keys = tools::ParseCameraKeys(R"(
        rate = 10
        [[key]]
        time = 0
        position = [-10, 0, -10]
        target = [0, 0, 0]
        fov = 60
        [[key]]
        time = 1.5
        position = [0, 2, 0]
        rotation = [1, 0, 0, 0]
        fov = 60
        [[key]]
        time = 3
        position = [10, 4, 10]
        target = [0, 0, 0]
        fov = 60)",
                                                          "line.toml");
    const std::vector<CameraFrame> frames = tools::SampleCameraKeys(keys);
    const double times[] = {0, 1.5, 3};
    // A fixed file name in the system temporary directory, removed at the end of the test.
    const auto path = std::filesystem::temp_directory_path() / "fxcam_plot_test.png";
    // WritePlot returns false when the picture cannot be written, which stops the test here.
    ASSERT_TRUE(tools::WritePlot(path.string(), tools::PlotCameraPath(frames, 10, times, 640, 300)));

    int width = 0, height = 0, channels = 0;
    // Forcing 3 channels gives tightly packed RGB bytes, whatever the file's own channel count.
    stbi_uc* pixels = stbi_load(path.string().c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 300);
    std::vector<Point3> points;
    for (const tools::CameraKey& key : keys.keys) points.push_back({key.position[0], key.position[1], key.position[2]});
    // A layout built from the key points alone, for finding where the plot put each key.
    const tools::PlotLayout layout(points, width, height);
    for (int view = 0; view < 2; ++view)
        for (const Point3& p : points) {
            const auto at = layout.ToPixel(view, p);
            // Byte offset of the pixel at the rounded point: (row * width + column) * 3.
            const stbi_uc* rgb = pixels + (std::lround(at[1]) * width + std::lround(at[0])) * 3;
            // Only the red and green channels of the key colour are checked.
            EXPECT_EQ(rgb[0], tools::kPlotKeyColour[0]) << view << " " << p.x;
            EXPECT_EQ(rgb[1], tools::kPlotKeyColour[1]) << view << " " << p.x;
        }
    stbi_image_free(pixels);
    // The file is removed here, so an earlier ASSERT failure leaves it behind.
    std::filesystem::remove(path);
}

// A flight along z that comes back to its start: the top view sees it edge on,
// the side view along its length; the first and last keys share one label.
TEST(FxcamPlot, ASideViewSpreadsAFlightAlongZAndEveryKeyIsLabelledClearOfTheMarks) {
    // The last key returns to the first key's position, so their marks coincide.
    const tools::CameraKeys keys = tools::ParseCameraKeys(R"(
        rate = 10
        [[key]]
        time = 0
        position = [0, 0, -100]
        rotation = [1, 0, 0, 0]
        fov = 60
        [[key]]
        time = 2
        position = [0, 0, 0]
        rotation = [1, 0, 0, 0]
        fov = 60
        [[key]]
        time = 4.5
        position = [0, 5, 100]
        rotation = [1, 0, 0, 0]
        fov = 60
        [[key]]
        time = 6
        position = [0, 0, -100]
        rotation = [1, 0, 0, 0]
        fov = 60)",
                                                          "z.toml");
    const std::vector<CameraFrame> frames = tools::SampleCameraKeys(keys);
    const double times[] = {0, 2, 4.5, 6};
    const tools::PlotPicture picture = tools::PlotCameraPath(frames, 10, times, 640, 320);

    std::vector<Point3> points;
    for (const tools::CameraKey& key : keys.keys) points.push_back({key.position[0], key.position[1], key.position[2]});
    const tools::PlotLayout layout(points, 640, 320);
    // View 1 is the side view. Keys 0 and 2 lie 200 units apart along z, so they must be more than
    // 200 pixels apart, above one pixel per unit.
    const auto side0 = layout.ToPixel(1, points[0]), side2 = layout.ToPixel(1, points[2]);
    EXPECT_GT(side2[0] - side0[0], 200) << "200 world units along z across the side view";

    std::vector<std::string> texts;
    for (const tools::PlotLabel& label : picture.labels) texts.push_back(label.text);
    // The coinciding first and last keys share one label naming both times, and each label appears
    // once in each view.
    for (const char* wanted : {"0, 6 s", "2 s", "4.5 s"})
        EXPECT_EQ(std::count(texts.begin(), texts.end(), wanted), 2) << wanted << ": once in each view";
    // Exactly two scale-bar labels, one per view, in the form of a number followed by " units".
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) { return std::regex_match(t, std::regex("[0-9.]+ units")); }),
              2);

    // The bounds are inclusive, so boxes that only touch at an edge also count as overlapping.
    const auto overlaps = [](const tools::PlotLabel& a, float left, float top, float right, float bottom) {
        return a.left <= right && left <= a.right && a.top <= bottom && top <= a.bottom;
    };
    for (const tools::PlotLabel& label : picture.labels) {
        for (const tools::PlotLabel& other : picture.labels) {
            // The same label is skipped by address, so two labels with equal text are still
            // compared.
            if (&other == &label) continue;
            EXPECT_FALSE(overlaps(label, other.left, other.top, other.right, other.bottom))
                << label.text << " / " << other.text;
        }
        // Each key mark is a square kPlotKeyHalf pixels on each side of the key's pixel, in both
        // views.
        const float half = tools::kPlotKeyHalf;
        for (int view = 0; view < 2; ++view)
            for (const Point3& p : points) {
                const auto at = layout.ToPixel(view, p);
                EXPECT_FALSE(overlaps(label, at[0] - half, at[1] - half, at[0] + half, at[1] + half))
                    << label.text << " covers a key";
            }
    }
}

// The largest listed round length whose bar fits. At 17 px per unit with 100 px, 5 units take 85
// px while 10 take 170. At 40 px per unit with 79 px, 2 units would take 80, so the answer is 1.
// At 0.02 px per unit, 5000 units take exactly 100 px and are accepted, so a bar of exactly
// maxPixels fits.
TEST(FxcamPlot, ScaleBarsAreRoundLengthsThatFit) {
    const struct {
        double pixelsPerUnit, maxPixels, units;
    } cases[] = {{1, 150, 100}, {17, 100, 5}, {0.02, 100, 5000}, {1, 100, 100}, {3, 2, 0.5}, {40, 79, 1}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(tools::ScaleBarUnits(c.pixelsPerUnit, c.maxPixels), c.units)
            << c.pixelsPerUnit << " px per unit, " << c.maxPixels << " px";
}

}  // namespace
}  // namespace fx
