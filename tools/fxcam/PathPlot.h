// A picture of a camera path for checking it before rendering: seen from above
// (left: x across, z up the picture) and from the side (right: z across, y
// up), in the host's axes and at one scale, with a scale bar in world units,
// the path, the direction of view every second, the start and the keys,
// each key labelled with its time. A straight flight along any axis is a line
// in at least one view.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "camera/CameraFile.h"
#include "plugin/Engine.h"

namespace fx::tools {

// A text drawn on the picture and the pixels it covers (inclusive).
struct PlotLabel {
    std::string text;
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct PlotPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // top row first
    std::vector<PlotLabel> labels;  // every text drawn, in drawing order
};

inline constexpr std::uint8_t kPlotKeyColour[3] = {210, 30, 30};
inline constexpr int kPlotKeyHalf = 3;  // a key's mark: a square of 2 * kPlotKeyHalf + 1 pixels

// Where a point of the host's axes lands in each view of a picture.
class PlotLayout {
public:
    // Fits `points` (and the origin) into the two views of a width x height picture.
    PlotLayout(std::span<const Point3> points, int width, int height);
    // Pixel (x, y) of `p` in the top view (0: x across, z up) or the side view
    // (1: z across, y up).
    std::array<float, 2> ToPixel(int view, const Point3& p) const;
    float PixelsPerUnit() const { return scale_; }

private:
    float scale_ = 1;                    // pixels per world unit, both views
    std::array<float, 2> centreAcross_{};  // world x (top) and z (side) at each view's centre
    std::array<float, 2> centreUp_{};      // world z (top) and y (side) at each view's centre
    float viewWidth_ = 0, top_ = 0, bottom_ = 0;  // pixels: a view's width; the drawing area's rows
};

// The length of a scale bar in world units: the longest 1, 2 or 5 times a
// power of ten that is at most `maxPixels` long at `pixelsPerUnit`.
double ScaleBarUnits(double pixelsPerUnit, double maxPixels);

// Plots `frames` sampled at `hz`; `keyTimes` (seconds) are marked and labelled as keys.
PlotPicture PlotCameraPath(std::span<const CameraFrame> frames, double hz, std::span<const double> keyTimes,
                           int width, int height);

// Writes the picture as PNG, whole or not at all; false when it cannot be written.
bool WritePlot(const std::string& fileName, const PlotPicture& picture);

}  // namespace fx::tools
