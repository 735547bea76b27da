// The back-end that draws nothing: one line per host call, with its arguments,
// and one per effect operation, written to a stream. Its output depends only on
// the timeline and the module, so it serves for debugging effects and as a
// golden file in tests. With a null stream it only counts (the module's own
// cost, for the bench).
#pragma once

#include <cstdio>
#include <vector>

#include "host/run/Backend.h"

namespace fxhost {

class TraceBackend : public Backend {
public:
    // `out` may be null: nothing is written.
    TraceBackend(std::uint32_t width, std::uint32_t height, std::FILE* out);

    // Where lines go from now on; null: nowhere.
    void SetOutput(std::FILE* out) { out_ = out; }

    void BeginFrame(int index, float time) override;
    void EffectOperation(const std::string& id, const std::string& operation) override;
    bool TracesOperations() const override { return true; }

    void QueryDisplay(fx::DisplayInfo* info, int reserved) override;
    void BeginDraw() override;
    int EndDraw() override;
    void CopyPictureToTexture(int source, fx::TextureHandle texture, int srcLeft, int srcTop,
                              int srcRight, int srcBottom, int dstLeft, int dstTop, int dstRight,
                              int dstBottom) override;
    void ClearBuffers(std::uint32_t flags, int left, int top, int right, int bottom) override;
    void SetRenderState(std::uint32_t state, std::uint32_t value) override;
    fx::TextureHandle LoadTexture(const char* fileName, int width, int height, int flags) override;
    void FreeTexture(fx::TextureHandle texture) override;
    void DrawPolygon(const fx::ScreenVertex* vertices, int count) override;
    fx::MeshHandle RegisterGeometry(fx::GeometryInterface* geometry) override;
    void ReleaseGeometry(fx::MeshHandle handle) override;
    int DrawGeometry(fx::MeshHandle handle) override;
    void SetWorldTransform(const fx::Matrix* world) override;
    void SetCamera(const fx::CameraRecord* camera) override;

    // Faces of the shapes drawn since the last BeginFrame.
    std::uint64_t FacesDrawn() const { return facesDrawn_; }

protected:
    void OnMessage(const std::string& text) override;
    void OnDrawText(int x, int y, std::uint32_t color, const std::string& text) override;

private:
    void Line(const std::string& text);

    std::FILE* out_;
    std::uint32_t nextTexture_ = 1;
    std::vector<fx::GeometryInterface*> geometries_;  // handle h at index h - 1; null once released
    std::uint64_t facesDrawn_ = 0;
};

}  // namespace fxhost
