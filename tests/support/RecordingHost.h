// A SystemHandler test double: logs every call with its arguments as one line
// of text, and answers the display query and texture / mesh handles as a test
// sets them. With `recording` off it only counts, so it allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/SystemHandler.h"

namespace fx::test {

class RecordingHost : public SystemHandler {
public:
    RecordingHost();

    // What QueryDisplay answers: width x height, 8-8-8 at shifts 16, 8, 0 by default.
    DisplayInfo display{};
    // Handles returned by LoadTexture, in order; after the list runs out, 0.
    // Empty list: numbered 1, 2, 3, ... in order of loading.
    std::vector<TextureHandle> textureHandles;
    MeshHandle nextMesh = 1;   // handle returned by RegisterGeometry; 0 refuses
    int endDrawResult = 0;
    int drawGeometryResult = 0;
    bool recording = true;

    std::vector<std::string> calls;
    std::vector<ScreenVertex> lastPolygon;  // vertices of the last DrawPolygon
    std::vector<std::string> messages;      // formatted Message texts
    std::vector<GeometryInterface*> registered;
    const CameraRecord* camera = nullptr;   // last SetCamera
    Matrix world{};                         // last SetWorldTransform
    int callCount = 0;

    void SetDisplay(std::uint32_t width, std::uint32_t height);
    // The calls whose text begins with `prefix`.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    void Clear();

    void Message(const char* format, ...) override;
    void QueryDisplay(DisplayInfo* info, int reserved) override;
    void BeginDraw() override;
    int EndDraw() override;
    void CopyPictureToTexture(int source, TextureHandle texture, int srcLeft, int srcTop,
                              int srcRight, int srcBottom, int dstLeft, int dstTop, int dstRight,
                              int dstBottom) override;
    void ClearBuffers(std::uint32_t flags, int left, int top, int right, int bottom) override;
    void DrawText(int x, int y, std::uint32_t color, const char* format, ...) override;
    void SetRenderState(std::uint32_t state, std::uint32_t value) override;
    TextureHandle LoadTexture(const char* fileName, int width, int height, int flags) override;
    void FreeTexture(TextureHandle texture) override;
    void DrawPolygon(const ScreenVertex* vertices, int count) override;
    MeshHandle RegisterGeometry(GeometryInterface* geometry) override;
    void ReleaseGeometry(MeshHandle handle) override;
    int DrawGeometry(MeshHandle handle) override;
    void SetWorldTransform(const Matrix* worldMatrix) override;
    void SetCamera(const CameraRecord* cameraRecord) override;

private:
    void Log(std::string line);
    std::size_t texturesLoaded_ = 0;
};

}  // namespace fx::test
