/*
 * Renders a camera path as an RGB picture with two side-by-side views: one from above with x
 * across and z up, one from the side with z across and y up. PlotCameraPath samples the path at
 * each frame and finds each eye point by inverting the camera matrix. A PlotLayout then fits all
 * eyes and the origin into both views at one shared scale. Canvas draws into the PlotPicture's
 * pixels and records each text label with its box. Marks go down before labels, and PlaceBeside
 * puts each key label where the pixels and the list of taken boxes leave room. WritePlot encodes
 * the picture as PNG.
 */
#include "PathPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

#include "camera/CameraPath.h"
#include "common/OutputFile.h"

namespace fx::tools {
namespace {

// Pixels of a picture's bands: titles above the views, the scale bar and the
// legend below them, and a little room beside each view.
constexpr int kTitleBand = 22, kFootBand = 36, kSideRoom = 16;
constexpr int kTextHeight = 9;  // stb_easy_font's capitals and descenders
using Colour = std::array<std::uint8_t, 3>;
constexpr Colour kBackground{250, 250, 250}, kFrame{190, 190, 190}, kAxes{225, 225, 225},
    kPath{40, 90, 200}, kView{235, 130, 0}, kStart{20, 150, 60}, kText{60, 60, 60};
constexpr Colour kKey{kPlotKeyColour[0], kPlotKeyColour[1], kPlotKeyColour[2]};

// Edges are inclusive, so boxes that only touch count as overlapping; for example, right 10 and
// left 10 overlap.
struct Box {
    int left, top, right, bottom;  // inclusive
    bool Overlaps(const Box& o) const {
        return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
    bool Inside(const Box& o) const { return left >= o.left && right <= o.right && top >= o.top && bottom <= o.bottom; }
};

// stb_easy_font_width takes a char pointer, hence the cast.
int TextWidth(const std::string& text) { return stb_easy_font_width(const_cast<char*>(text.c_str())); }

// Holds a reference to the picture, which must outlive the canvas. Dot clips to the picture, so
// every drawing call may run partly off its edges.
class Canvas {
public:
    explicit Canvas(PlotPicture& picture) : p_(picture) {}

    void Dot(int x, int y, const Colour& c) {
        if (x < 0 || y < 0 || x >= p_.width || y >= p_.height) return;
        // Pixels are row-major, 3 bytes each. For example, (2, 1) in an 800-wide picture starts at
        // (800 + 2) * 3 = 2406; ptrdiff_t keeps large pictures from overflowing int.
        std::copy(c.begin(), c.end(), p_.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * p_.width + x) * 3);
    }
    void Fill(const Box& b, const Colour& c) {
        for (int y = b.top; y <= b.bottom; ++y)
            for (int x = b.left; x <= b.right; ++x) Dot(x, y, c);
    }
    void Square(std::array<float, 2> at, int half, const Colour& c) { Fill(SquareBox(at, half), c); }
    void Line(std::array<float, 2> a, std::array<float, 2> b, const Colour& c) {
        // One dot per step along the longer axis leaves no gaps. For example, (0,0) to (3,1) takes
        // 3 steps and dots (0,0), (1,0), (2,1), (3,1).
        const float steps = std::ceil(std::max(std::fabs(b[0] - a[0]), std::fabs(b[1] - a[1])));
        // The negated test also rejects NaN and infinite lengths.
        if (!(steps < 1e5f)) return;  // off any sensible picture
        for (float i = 0; i <= steps; ++i) {
            const float t = steps == 0 ? 0 : i / steps;
            Dot(static_cast<int>(std::lround(a[0] + (b[0] - a[0]) * t)),
                static_cast<int>(std::lround(a[1] + (b[1] - a[1]) * t)), c);
        }
    }
    // Draws `text` with its top left at (x, y), records it and returns the box it covers.
    Box Text(int x, int y, const std::string& text, const Colour& c) {
        // stb_easy_font: up to about 270 bytes per character; quads of four
        // vertices (x, y, z floats, 4 colour bytes), the third the far corner.
        std::vector<float> buffer(text.size() * 80 + 64);
        // The size is passed in bytes, and the result is the number of quads written.
        const int quads = stb_easy_font_print(static_cast<float>(x), static_cast<float>(y),
                                              const_cast<char*>(text.c_str()), nullptr, buffer.data(),
                                              static_cast<int>(buffer.size() * sizeof(float)));
        for (int q = 0; q < quads; ++q) {
            const float* v = buffer.data() + q * 16;
            // A vertex is four floats wide (three coordinates plus packed colour), so a quad is 16
            // floats and its far corner starts at float 8. The -1 turns that corner into the
            // inclusive Box edge.
            Fill({static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[8]) - 1,
                  static_cast<int>(v[9]) - 1},
                 c);
        }
        // The recorded box comes from TextBox rather than the drawn quads, so it matches the boxes
        // that placement tests against.
        const Box box = TextBox(x, y, text);
        p_.labels.push_back({text, box.left, box.top, box.right, box.bottom});
        return box;
    }

    // True when nothing but the background and the axes lies under `b`.
    bool Blank(const Box& b) const {
        for (int y = std::max(b.top, 0); y <= std::min(b.bottom, p_.height - 1); ++y)
            for (int x = std::max(b.left, 0); x <= std::min(b.right, p_.width - 1); ++x) {
                const std::uint8_t* at = p_.rgb.data() + (static_cast<std::ptrdiff_t>(y) * p_.width + x) * 3;
                const Colour c{at[0], at[1], at[2]};
                if (c != kBackground && c != kAxes && c != kFrame) return false;
            }
        return true;
    }

    static Box SquareBox(std::array<float, 2> at, int half) {
        const int x = static_cast<int>(std::lround(at[0])), y = static_cast<int>(std::lround(at[1]));
        // A square spans 2 * half + 1 pixels; half 5 gives 11.
        return {x - half, y - half, x + half, y + half};
    }
    static Box TextBox(int x, int y, const std::string& text) {
        // Width is at least 1, so empty text still gets a valid box.
        return {x, y, x + std::max(TextWidth(text), 1) - 1, y + kTextHeight - 1};
    }

private:
    PlotPicture& p_;
};

Point3 Eye(const CameraRecord& camera) {
    Matrix toWorld = camera.matrix;
    // Sending the camera-space origin through the inverted camera matrix gives the eye's world
    // position.
    VorlamMatrixInvert(&toWorld);
    return Point3{0, 0, 0} * toWorld;
}

// The world direction of the camera's z axis (where it looks), unit length.
Point3 Forward(const CameraRecord& camera) {
    const auto& m = camera.matrix.m;
    const Point3 d{m[0][2], m[1][2], m[2][2]};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero column gives a zero direction, so its view mark shrinks to a dot.
    return length > 0 ? Point3{d.x / length, d.y / length, d.z / length} : Point3{0, 0, 0};
}

// "1.5 s", or "0, 6 s" for keys that share a place on the picture.
std::string KeyLabel(const std::vector<double>& times) {
    std::string text;
    char number[32];
    for (std::size_t i = 0; i < times.size(); ++i) {
        // At most three times are listed. For example, {1, 2, 3, 4} gives "1, 2, 3, ... s".
        if (i == 3) return text + ", ... s";
        std::snprintf(number, sizeof number, "%s%g", i > 0 ? ", " : "", times[i]);
        text += number;
    }
    return text + " s";
}

// Puts `text` beside the mark at `at` (half its width `half`) where it stays in
// `area` and covers nothing in `taken`: right, left, above, below, then the
// corners; a place where it crosses no line of the path first. False when
// there is no such place.
bool PlaceBeside(Canvas& canvas, std::array<float, 2> at, int half, const std::string& text, const Box& area,
                 std::vector<Box>& taken) {
    const int x = static_cast<int>(std::lround(at[0])), y = static_cast<int>(std::lround(at[1]));
    // gap keeps text 4 pixels clear of the mark. For example, x 100 and half 3 put the right-hand
    // place at 107, raised h / 2 = 4 pixels to centre it.
    const int w = TextWidth(text), h = kTextHeight, gap = half + 4;
    const int places[8][2] = {{x + gap, y - h / 2},         {x - gap - w, y - h / 2}, {x - w / 2, y - gap - h},
                              {x - w / 2, y + gap},         {x + gap, y - gap - h},   {x + gap, y + gap},
                              {x - gap - w, y - gap - h},   {x - gap - w, y + gap}};
    // The first pass wants blank pixels, and the second lets a label cross the path. Both passes
    // keep it inside `area` and off every taken box.
    for (const bool overPath : {false, true})
        for (const auto& place : places) {
            const Box box = Canvas::TextBox(place[0], place[1], text);
            if (!box.Inside(area) || (!overPath && !canvas.Blank(box)) ||
                std::any_of(taken.begin(), taken.end(), [&](const Box& other) { return box.Overlaps(other); }))
                continue;
            taken.push_back(canvas.Text(place[0], place[1], text, kText));
            return true;
        }
    return false;
}

}  // namespace

// Bounds cover every point plus the origin. The scale is the smallest that fits view 0 (x by z)
// and view 1 (z by y), so both views share it. The 1e-3 floor on ranges avoids dividing by zero
// for flat or single-point paths. For example, at 800x600 the views are 400 wide and 368 across
// inside their side room, and up is 564 - 22 = 542.
PlotLayout::PlotLayout(std::span<const Point3> points, int width, int height) {
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};  // the origin is always in the picture
    for (const Point3& p : points) {
        const float c[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], c[i]);
            hi[i] = std::max(hi[i], c[i]);
        }
    }
    viewWidth_ = width / 2.0f;
    top_ = kTitleBand;
    // Keeps the drawing height positive even for pictures shorter than the bands.
    bottom_ = std::max(top_ + 1, static_cast<float>(height - kFootBand));
    const float across = std::max(viewWidth_ - 2 * kSideRoom, 1.0f), up = bottom_ - top_;
    const auto range = [&](int axis) { return std::max(hi[axis] - lo[axis], 1e-3f); };
    scale_ = std::min({across / range(0), up / range(2), across / range(2), up / range(1)});
    centreAcross_ = {(lo[0] + hi[0]) / 2, (lo[2] + hi[2]) / 2};
    centreUp_ = {(lo[2] + hi[2]) / 2, (lo[1] + hi[1]) / 2};
}

std::array<float, 2> PlotLayout::ToPixel(int view, const Point3& p) const {
    const auto v = static_cast<std::size_t>(view);
    const float across = view == 0 ? p.x : p.z, up = view == 0 ? p.z : p.y;
    // The view's centre lies at viewWidth * (view + 0.5), for example 600 for view 1 at width 800.
    // Up is subtracted because pixel rows grow downward.
    return {viewWidth_ * (view + 0.5f) + (across - centreAcross_[v]) * scale_,
            (top_ + bottom_) / 2 - (up - centreUp_[v]) * scale_};
}

// Returns the largest of 5, 2 or 1 times a power of ten that fits. For example, 9.2 pixels per
// unit and 122.67 pixels allow 13.33 units; 50 and 20 are too long, so the bar is 10. The 1e-9
// slack keeps an exact fit such as 20 from failing on rounding.
double ScaleBarUnits(double pixelsPerUnit, double maxPixels) {
    const double most = maxPixels / pixelsPerUnit;  // world units
    const double decade = std::pow(10.0, std::floor(std::log10(most)));
    for (const double step : {5.0, 2.0, 1.0})
        if (step * decade <= most * (1 + 1e-9)) return step * decade;
    return decade;
}

PlotPicture PlotCameraPath(std::span<const CameraFrame> frames, double hz, std::span<const double> keyTimes,
                           int width, int height) {
    CameraPath path;
    path.frameCount = static_cast<std::uint32_t>(frames.size());
    path.frames = std::make_unique<CameraFrame[]>(frames.size());
    // The frames are copied into a CameraPath because SampleCameraPath takes one; sampling starts
    // at time 0.
    std::copy(frames.begin(), frames.end(), path.frames.get());
    // For example, 51 frames at 25 Hz end at 2 s.
    const double last = static_cast<double>(frames.size() - 1) / hz;  // the path's end, before it repeats
    auto sample = [&](double time) {
        CameraRecord camera{};
        SampleCameraPath(path, 0, static_cast<float>(hz), static_cast<float>(time), camera);
        return camera;
    };

    std::vector<Point3> eyes;
    for (std::size_t i = 0; i < frames.size(); ++i) eyes.push_back(Eye(sample(static_cast<double>(i) / hz)));
    PlotLayout layout(eyes, width, height);
    float extent = 0;
    for (const Point3& e : eyes) extent = std::max({extent, std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)});
    // Direction marks are 12% of the largest absolute eye coordinate long.
    const float viewLength = std::max(extent, 1e-3f) * 0.12f;  // world units of a direction mark
    std::vector<Point3> keyEyes;
    // Key times are clamped to the end, since later times would sample the path as it blends back
    // toward frame 0.
    for (double time : keyTimes) keyEyes.push_back(Eye(sample(std::min(time, last))));

    PlotPicture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3), {}};
    Canvas canvas(picture);
    canvas.Fill({0, 0, width - 1, height - 1}, kBackground);
    char legend[200];
    std::snprintf(legend, sizeof legend, "%zu frames at %g Hz, %.3g s; orange: view every second; green: start%s",
                  frames.size(), hz, last, keyTimes.empty() ? "" : "; red: keys at their times");
    const int viewWidth = width / 2;
    // The scale bar takes at most a third of a view's inner width.
    const double barUnits = ScaleBarUnits(layout.PixelsPerUnit(), (viewWidth - 2 * kSideRoom) / 3.0);
    const float barPixels = static_cast<float>(barUnits * layout.PixelsPerUnit());
    char barText[32];
    std::snprintf(barText, sizeof barText, "%g units", barUnits);
    // Counted over both views, so a key with no room in either counts twice.
    int labelsLeftOut = 0;
    const char* const titles[2] = {"from above: x across, z up", "from the side: z across, y up"};
    for (int view = 0; view < 2; ++view) {
        const int left = view * viewWidth;
        const std::array<float, 2> origin = layout.ToPixel(view, {0, 0, 0});
        canvas.Line({float(left), origin[1]}, {float(left + viewWidth - 1), origin[1]}, kAxes);
        canvas.Line({origin[0], 0}, {origin[0], float(height - 1)}, kAxes);
        canvas.Line({float(left), 0}, {float(left), float(height - 1)}, kFrame);
        // The title is reserved first, so no key label can cover it.
        std::vector<Box> taken{canvas.Text(left + 6, 6, titles[view], kText)};

        // The scale bar, its ends ticked, above the legend.
        const float barY = static_cast<float>(height - 26), barLeft = static_cast<float>(left + kSideRoom);
        canvas.Line({barLeft, barY}, {barLeft + barPixels, barY}, kText);
        for (const float end : {barLeft, barLeft + barPixels}) canvas.Line({end, barY - 3}, {end, barY + 3}, kText);
        // The bar's box is reserved as well, so labels keep off the bar and its text.
        taken.push_back({left + kSideRoom, height - 29, left + kSideRoom + static_cast<int>(barPixels), height - 23});
        taken.push_back(canvas.Text(left + kSideRoom + static_cast<int>(barPixels) + 6, height - 30, barText, kText));

        // The path is drawn after the axes, so it covers them.
        for (std::size_t i = 1; i < eyes.size(); ++i)
            canvas.Line(layout.ToPixel(view, eyes[i - 1]), layout.ToPixel(view, eyes[i]), kPath);
        // One view mark per whole second up to the end. The 1e-9 keeps an end of exactly 2 s from
        // losing its last mark to rounding.
        for (int second = 0; second <= static_cast<int>(std::floor(last + 1e-9)); ++second) {
            const CameraRecord camera = sample(second);
            const Point3 eye = Eye(camera), forward = Forward(camera);
            const Point3 tip{eye.x + forward.x * viewLength, eye.y + forward.y * viewLength,
                             eye.z + forward.z * viewLength};
            canvas.Line(layout.ToPixel(view, eye), layout.ToPixel(view, tip), kView);
            canvas.Square(layout.ToPixel(view, eye), 1, kView);
        }
        canvas.Square(layout.ToPixel(view, eyes.front()), 5, kStart);
        // The start square is reserved so that key labels avoid it.
        taken.push_back(Canvas::SquareBox(layout.ToPixel(view, eyes.front()), 5));

        // Keys that land on one place share a label; marks go down before any
        // label, so that no label covers one.
        std::vector<std::array<float, 2>> places;
        // Keys within 2 pixels of each other share a label. Grouping is per view, because the two
        // projections differ.
        std::vector<std::vector<double>> times;
        for (std::size_t k = 0; k < keyEyes.size(); ++k) {
            const std::array<float, 2> at = layout.ToPixel(view, keyEyes[k]);
            canvas.Square(at, kPlotKeyHalf, kKey);
            taken.push_back(Canvas::SquareBox(at, kPlotKeyHalf));
            const auto same = std::find_if(places.begin(), places.end(), [&](const std::array<float, 2>& p) {
                return std::fabs(p[0] - at[0]) <= 2 && std::fabs(p[1] - at[1]) <= 2;
            });
            if (same == places.end()) {
                places.push_back(at);
                times.push_back({keyTimes[k]});
            } else {
                times[static_cast<std::size_t>(same - places.begin())].push_back(keyTimes[k]);
            }
        }
        // Labels stay 2 pixels inside the view's sides and may reach 4 pixels into the foot band,
        // where the bar boxes are already taken.
        const Box area{left + 2, 0, left + viewWidth - 3, height - kFootBand + 4};
        const std::array<float, 2> start = layout.ToPixel(view, eyes.front());
        for (std::size_t g = 0; g < places.size(); ++g) {
            // A key on the start point measures its gap from the larger start square, so its label
            // clears that square.
            const bool atStart = std::fabs(places[g][0] - start[0]) <= 2 && std::fabs(places[g][1] - start[1]) <= 2;
            if (!PlaceBeside(canvas, places[g], atStart ? 5 : kPlotKeyHalf, KeyLabel(times[g]), area, taken))
                ++labelsLeftOut;
        }
    }
    // The count is appended within the legend's 200 bytes.
    if (labelsLeftOut > 0)
        std::snprintf(legend + std::strlen(legend), sizeof legend - std::strlen(legend),
                      " (%d labels left out: no room)", labelsLeftOut);
    // The legend is drawn last, once, across the bottom of both views.
    canvas.Text(6, height - 14, legend, kText);
    return picture;
}

bool WritePlot(const std::string& fileName, const PlotPicture& picture) {
    // Success needs both the encoder's result and the target's written flag; rows are width * 3
    // bytes apart.
    fxhost::WholeFileTarget target{fileName};
    return stbi_write_png_to_func(&fxhost::WholeFileTarget::Write, &target, picture.width, picture.height, 3,
                                  picture.rgb.data(), picture.width * 3) != 0 &&
           target.written;
}

}  // namespace fx::tools
