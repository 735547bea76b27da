// fxcam plot: a PNG of the asked size with the keys where the layout puts them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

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
    const auto path = std::filesystem::temp_directory_path() / "fxcam_plot_test.png";
    ASSERT_TRUE(tools::WritePlot(path.string(), tools::PlotCameraPath(frames, 10, times, 640, 300)));

    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.string().c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 300);
    std::vector<Point3> points;
    for (const tools::CameraKey& key : keys.keys) points.push_back({key.position[0], key.position[1], key.position[2]});
    const tools::PlotLayout layout(points, width, height);
    for (int view = 0; view < 2; ++view)
        for (const Point3& p : points) {
            const auto at = layout.ToPixel(view, p);
            const stbi_uc* rgb = pixels + (std::lround(at[1]) * width + std::lround(at[0])) * 3;
            EXPECT_EQ(rgb[0], tools::kPlotKeyColour[0]) << view << " " << p.x;
            EXPECT_EQ(rgb[1], tools::kPlotKeyColour[1]) << view << " " << p.x;
        }
    stbi_image_free(pixels);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace fx
