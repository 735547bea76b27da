/*
 * Blends the previous frame, held in a texture that Init creates, over the new frame as a quad
 * clipped to the screen, then copies the finished frame into that texture for the next Render;
 * Close frees it.
 */
#include "Blur.h"

#include "plugin/Reports.h"

namespace fx {
namespace {

// The host sets fields by these names; SystemHandler is write-only, so the host supplies `host`
// for failure reports.
constexpr ParameterBinding<Blur> kBlurParameters[] = {
    kTStart<Blur>,
    kTEnd<Blur>,
    kPriority<Blur>,
    {"XRes", &Blur::XRes},
    {"YRes", &Blur::YRes},
    {"Alpha", &Blur::Alpha},
    {"Zoom", &Blur::Zoom},
    {"SystemHandler", &Blur::host, Access::WriteOnly},
};

}  // namespace

std::span<const ParameterBinding<Blur>> Blur::Parameters() { return kBlurParameters; }

// Linear ramps: phase 0.1 with alpha 0.8 gives 0.1 * 5 * 0.8 = 0.4, and phase 0.9 gives the same.
float BlurOpacity(float phase, float alpha) {
    if (phase < 0.2f) return phase * 5 * alpha;
    if (phase > 0.8f) return (1 - phase) * 5 * alpha;
    return alpha;
}

void Blur::Init(SystemHandler* initHost) {
    texture = initHost->LoadTexture(nullptr, XRes, YRes, 0);
    if (texture == 0) Reporter(host, initHost)->Message("Can't load empty texture for blur");
}

void Blur::Render(SystemHandler* renderHost, float, float phase) {
    const float opacity = BlurOpacity(phase, Alpha);
    DisplayInfo display{};
    renderHost->QueryDisplay(&display, 0);
    const float width = static_cast<float>(display.width);
    const float height = static_cast<float>(display.height);
    clipper_.SetRectangle(0, 0, width, height);

    const ScreenVertex quad[4] = {
        {-Zoom, -Zoom, 1, 0, 0, 1, 1, 1, opacity},
        {-Zoom, height + Zoom, 1, 0, 1, 1, 1, 1, opacity},
        {width + Zoom, height + Zoom, 1, 1, 1, 1, 1, 1, opacity},
        {width + Zoom, -Zoom, 1, 1, 0, 1, 1, 1, opacity},
    };
    const ScreenClipper::Result clipped = clipper_.Clip(quad, 4);

    renderHost->SetRenderState(kStateBlend, 3);  // alpha blending
    renderHost->SetRenderState(kStateTextureFilter, 1);
    renderHost->SetRenderState(kStateTextureAddress, 1);
    renderHost->SetRenderState(kStateTexture, texture);
    renderHost->BeginDraw();
    renderHost->DrawPolygon(clipped.vertices, clipped.count);
    renderHost->EndDraw();
    // Copying after the draw leaves this blended frame in the texture, so each frame feeds the
    // next.
    renderHost->CopyPictureToTexture(0, texture, -1, -1, -1, -1, -1, -1, -1, -1);
}

void Blur::Close(SystemHandler* closeHost) { closeHost->FreeTexture(texture); }

}  // namespace fx
