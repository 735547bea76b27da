// The drawing back-end: every SystemHandler slot does its job with OpenGL 3.3
// into an offscreen picture of the display's size (RGBA 8-8-8-8 with a 24-bit
// depth buffer). Must be used on the thread that made the GlContext.
//
// Render states (slot 13):
//   0  clear colour, 0x00RRGGBB (8-8-8 at shifts 16, 8, 0)
//   3  blending of polygons and shapes: 0 none, 1 add, 2 multiply, 3 alpha
//   5  texture of screen polygons (handle; 0 or unknown: untextured)
//   12 texture filtering: 0 nearest, 1 bilinear
//   13 texture addressing: 0 repeat, 1 clamp to the edge
//   15 depth buffer for shapes (test and write): 0 off, 1 on
//   21 normals of shapes: 0 computed, 1 supplied by the mesh file
//   23 culling of shapes: 0 none, 1 faces counter-clockwise on screen, 2 clockwise
//   24 ambient light, 0xAARRGGBB (the alpha byte is not used)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FontTexture.h"
#include "GeometryCache.h"
#include "GlProgram.h"
#include "TextureStore.h"
#include "host/font/FontAtlas.h"
#include "host/run/Backend.h"
#include "plugin/CameraRecord.h"

namespace fxhost {

class GlBackend : public Backend {
public:
    // Needs a current GL context. `fontPath` empty: text is not drawn (and
    // a message says so). Throws std::runtime_error when the picture cannot be
    // made.
    GlBackend(std::uint32_t width, std::uint32_t height, const std::string& fontPath);
    ~GlBackend() override;

    void BeginFrame(int index, float time) override;
    void EndFrame() override;

    // The picture, top row first, RGBA; `rgba` is resized to width x height x 4.
    void ReadPicture(std::vector<std::uint8_t>& rgba) override;
    // The framebuffer the picture is drawn into (its colour attachment an RGBA8
    // texture, top row at t = 0), for a window to show.
    GLuint PictureFramebuffer() const { return framebuffer_; }

    // After a run has ended: frees the textures and shapes its effects left
    // (a mesh never frees its textures) and clears the picture, so that the
    // next run starts as on a new back-end (and its picture is exact).
    void ReleaseRunResources();
    bool PictureExact() const override { return !copiedWhilePassing_ && !leftoversShown_; }
    // Textures and shapes the effects hold now.
    std::size_t LiveTextures() const { return textures_.LiveCount(); }
    std::size_t LiveShapes() const { return geometries_.LiveCount(); }
    // The face count each registered shape reports, in registration order.
    // Only while the run that registered them goes on: the shapes are read.
    std::vector<std::uint32_t> ShapeFaceCounts() const { return geometries_.LiveFaceCounts(); }
    // The camera record of the last shape drawn, as it was then; false when no
    // shape has been drawn with a camera since construction.
    bool LastDrawnCamera(fx::CameraRecord& camera) const;

    // GL errors seen after host calls since construction.
    int GlErrors() const { return glErrors_; }
    // Faces of shapes drawn since the last BeginFrame.
    std::uint64_t FacesDrawn() const { return facesDrawn_; }
    // Current value of a render state (0 for states never set).
    std::uint32_t RenderState(std::uint32_t state) const;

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

protected:
    void OnDrawText(int x, int y, std::uint32_t color, const std::string& text) override;

private:
    struct ScreenVertexGl {
        float x, y, u, v, r, g, b, a;
    };
    void CheckErrors(const char* operation);
    void ApplyBlend(std::uint32_t mode);
    GLuint Sampler() const;
    // How the screen program's fragment shader takes the bound texture (its
    // uniform `mode`).
    enum class ScreenMode : GLint {
        Colour = 0,    // the vertices' colour alone
        Textured = 1,  // colour times the texture
        Glyphs = 2,    // colour, its alpha times the texture's red channel (coverage)
    };
    void DrawScreen(const std::vector<ScreenVertexGl>& vertices, GLenum primitive, ScreenMode mode,
                    GLuint texture);
    void ClearPicture();
    // Before an operation that changes or reads the picture: false while
    // passing. The first such operation after a pass that finds the screen or
    // depth buffer not wholly cleared since lets the pass's leftovers show.
    bool Rasterising();

    GLuint framebuffer_ = 0, colorTexture_ = 0, depthBuffer_ = 0;
    GLuint screenArray_ = 0, screenBuffer_ = 0;
    GLuint samplers_[4] = {};  // [filter 0/1 + 2 * clamp 0/1]
    std::unique_ptr<GlProgram> screenProgram_;
    std::unique_ptr<GlProgram> meshProgram_;
    // Uniform locations of the two programs, looked up once after linking.
    struct MeshUniforms {
        GLint worldView, projection, normalMatrix, sceneAmbient;
        GLint diffuse, ambient, specular, emissive, power;
        GLint layerCount, layerBlend, layerSource, layerTextured, layerChannel;
    };
    MeshUniforms meshUniforms_{};
    GLint screenMode_ = -1;
    std::unique_ptr<FontAtlas> font_;
    std::unique_ptr<FontTexture> fontTexture_;  // font_ uploaded; null with it
    TextureStore textures_;
    GeometryCache geometries_;
    std::uint32_t states_[32] = {};
    fx::Matrix world_ = fx::kIdentityMatrix;
    const fx::CameraRecord* camera_ = nullptr;
    fx::CameraRecord drawnCamera_{};
    bool hasDrawnCamera_ = false;
    std::vector<ScreenVertexGl> scratch_;
    std::vector<GlyphQuad> glyphs_;
    int glErrors_ = 0;
    std::uint64_t facesDrawn_ = 0;
    // Since the last pass, not yet wholly cleared: they hold what the frames
    // before it drew, which passed frames did not change.
    bool screenStale_ = false, depthStale_ = false;
    bool leftoversShown_ = false;      // drawn over (or copied) stale buffers
    bool copiedWhilePassing_ = false;  // a texture missed a screen copy
};

}  // namespace fxhost
