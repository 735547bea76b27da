// A host for building meshes outside a player: texture loads are numbered
// 1, 2, 3, ... in order and recorded; everything else does nothing.
#pragma once

#include <string>
#include <vector>

#include "plugin/SystemHandler.h"

namespace fx::tools {

class NumberingHost final : public SystemHandler {
public:
    std::vector<std::string> textures;  // file names, in order of loading

    void Message(const char*, ...) override {}
    void QueryDisplay(DisplayInfo* info, int) override { *info = {}; }
    void BeginDraw() override {}
    int EndDraw() override { return 0; }
    void CopyPictureToTexture(int, TextureHandle, int, int, int, int, int, int, int, int) override {}
    void ClearBuffers(std::uint32_t, int, int, int, int) override {}
    void DrawText(int, int, std::uint32_t, const char*, ...) override {}
    void SetRenderState(std::uint32_t, std::uint32_t) override {}
    TextureHandle LoadTexture(const char* fileName, int, int, int) override {
        textures.emplace_back(fileName != nullptr ? fileName : "");
        return static_cast<TextureHandle>(textures.size());
    }
    void FreeTexture(TextureHandle) override {}
    void DrawPolygon(const ScreenVertex*, int) override {}
    MeshHandle RegisterGeometry(GeometryInterface*) override { return 0; }
    void ReleaseGeometry(MeshHandle) override {}
    int DrawGeometry(MeshHandle) override { return 0; }
    void SetWorldTransform(const Matrix*) override {}
    void SetCamera(const CameraRecord*) override {}
};

}  // namespace fx::tools
