#include "PathPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

#include "camera/CameraPath.h"

namespace fx::tools {
namespace {

constexpr int kMargin = 24;  // pixels around each view; the labels sit in the top one
using Colour = std::array<std::uint8_t, 3>;
constexpr Colour kBackground{250, 250, 250}, kFrame{190, 190, 190}, kAxes{225, 225, 225},
    kPath{40, 90, 200}, kView{235, 130, 0}, kStart{20, 150, 60}, kText{60, 60, 60};
constexpr Colour kKey{kPlotKeyColour[0], kPlotKeyColour[1], kPlotKeyColour[2]};

class Canvas {
public:
    explicit Canvas(PlotPicture& picture) : p_(picture) {}

    void Dot(int x, int y, const Colour& c) {
        if (x < 0 || y < 0 || x >= p_.width || y >= p_.height) return;
        std::copy(c.begin(), c.end(), p_.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * p_.width + x) * 3);
    }
    void Box(int x0, int y0, int x1, int y1, const Colour& c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Dot(x, y, c);
    }
    void Square(std::array<float, 2> at, int half, const Colour& c) {
        const int x = static_cast<int>(std::lround(at[0])), y = static_cast<int>(std::lround(at[1]));
        Box(x - half, y - half, x + half, y + half, c);
    }
    void Line(std::array<float, 2> a, std::array<float, 2> b, const Colour& c) {
        const float steps = std::ceil(std::max(std::fabs(b[0] - a[0]), std::fabs(b[1] - a[1])));
        if (!(steps < 1e5f)) return;  // off any sensible picture
        for (float i = 0; i <= steps; ++i) {
            const float t = steps == 0 ? 0 : i / steps;
            Dot(static_cast<int>(std::lround(a[0] + (b[0] - a[0]) * t)),
                static_cast<int>(std::lround(a[1] + (b[1] - a[1]) * t)), c);
        }
    }
    void Text(int x, int y, const char* text, const Colour& c) {
        // stb_easy_font: up to about 270 bytes per character; quads of four
        // vertices (x, y, z floats, 4 colour bytes), the third the far corner.
        std::vector<float> buffer(std::strlen(text) * 80 + 64);
        const int quads = stb_easy_font_print(static_cast<float>(x), static_cast<float>(y), const_cast<char*>(text),
                                              nullptr, buffer.data(), static_cast<int>(buffer.size() * sizeof(float)));
        const float* vertices = buffer.data();
        for (int q = 0; q < quads; ++q) {
            const float* v = vertices + q * 16;
            Box(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[8]) - 1,
                static_cast<int>(v[9]) - 1, c);
        }
    }

private:
    PlotPicture& p_;
};

Point3 Eye(const CameraRecord& camera) {
    Matrix toWorld = camera.matrix;
    VorlamMatrixInvert(&toWorld);
    return Point3{0, 0, 0} * toWorld;
}

// The world direction of the camera's z axis (where it looks), unit length.
Point3 Forward(const CameraRecord& camera) {
    const auto& m = camera.matrix.m;
    const Point3 d{m[0][2], m[1][2], m[2][2]};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return length > 0 ? Point3{d.x / length, d.y / length, d.z / length} : Point3{0, 0, 0};
}

}  // namespace

PlotLayout::PlotLayout(std::span<const Point3> points, int width, int height) {
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};  // the origin is always in the picture
    for (const Point3& p : points) {
        const float c[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], c[i]);
            hi[i] = std::max(hi[i], c[i]);
        }
    }
    halfWidth_ = width / 4.0f;
    halfHeight_ = height / 2.0f;
    const float across = std::max(hi[0] - lo[0], 1e-3f);
    const float up = std::max({hi[1] - lo[1], hi[2] - lo[2], 1e-3f});
    scale_ = std::min((width / 2.0f - 2 * kMargin) / across, (height - 2.0f * kMargin) / up);
    centreX_ = (lo[0] + hi[0]) / 2;
    centreV_ = {(lo[2] + hi[2]) / 2, (lo[1] + hi[1]) / 2};
}

std::array<float, 2> PlotLayout::ToPixel(int view, const Point3& p) const {
    const float vertical = view == 0 ? p.z : p.y;
    return {halfWidth_ * (view == 0 ? 1 : 3) + (p.x - centreX_) * scale_,
            halfHeight_ - (vertical - centreV_[static_cast<std::size_t>(view)]) * scale_};
}

PlotPicture PlotCameraPath(std::span<const CameraFrame> frames, double hz, std::span<const double> keyTimes,
                           int width, int height) {
    CameraPath path;
    path.frameCount = static_cast<std::uint32_t>(frames.size());
    path.frames = std::make_unique<CameraFrame[]>(frames.size());
    std::copy(frames.begin(), frames.end(), path.frames.get());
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
    const float viewLength = std::max(extent, 1e-3f) * 0.12f;  // world units of a direction mark

    PlotPicture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    Canvas canvas(picture);
    canvas.Box(0, 0, width - 1, height - 1, kBackground);
    const char* const titles[2] = {"from above: x across, z up", "from the side: x across, y up"};
    for (int view = 0; view < 2; ++view) {
        const int left = view * width / 2;
        const std::array<float, 2> origin = layout.ToPixel(view, {0, 0, 0});
        canvas.Line({float(left), origin[1]}, {float(left + width / 2 - 1), origin[1]}, kAxes);
        canvas.Line({origin[0], 0}, {origin[0], float(height - 1)}, kAxes);
        canvas.Line({float(left), 0}, {float(left), float(height - 1)}, kFrame);
        canvas.Text(left + 6, 6, titles[view], kText);
        for (std::size_t i = 1; i < eyes.size(); ++i)
            canvas.Line(layout.ToPixel(view, eyes[i - 1]), layout.ToPixel(view, eyes[i]), kPath);
        for (int second = 0; second <= static_cast<int>(std::floor(last + 1e-9)); ++second) {
            const CameraRecord camera = sample(second);
            const Point3 eye = Eye(camera), forward = Forward(camera);
            const Point3 tip{eye.x + forward.x * viewLength, eye.y + forward.y * viewLength,
                             eye.z + forward.z * viewLength};
            canvas.Line(layout.ToPixel(view, eye), layout.ToPixel(view, tip), kView);
            canvas.Square(layout.ToPixel(view, eye), 1, kView);
        }
        canvas.Square(layout.ToPixel(view, eyes.front()), 5, kStart);
        for (double time : keyTimes) canvas.Square(layout.ToPixel(view, Eye(sample(std::min(time, last)))), 3, kKey);
    }
    char legend[160];
    std::snprintf(legend, sizeof legend, "%zu frames at %g Hz, %.3g s; orange: view every second; green: start%s",
                  frames.size(), hz, last, keyTimes.empty() ? "" : "; red: keys");
    canvas.Text(6, height - 14, legend, kText);
    return picture;
}

bool WritePlot(const std::string& fileName, const PlotPicture& picture) {
    return stbi_write_png(fileName.c_str(), picture.width, picture.height, 3, picture.rgb.data(),
                          picture.width * 3) != 0;
}

}  // namespace fx::tools
