/*
 * Carries out the back-end's slots with OpenGL into an offscreen framebuffer made of an RGBA8
 * texture and a 24-bit depth renderbuffer. SetRenderState only stores values in `states_`; each
 * draw reads the ones it needs when it runs. While frames are passed, the drawing slots leave the
 * picture alone and mark its buffers stale. Rasterising, called before each operation that changes
 * or copies the picture, notes when those leftovers become visible, which PictureExact reports.
 * Shapes are taken from GeometryCache by Pass while passing and by Refresh otherwise, and every
 * slot ends by draining GL errors through CheckErrors.
 */
#include "GlBackend.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "GlShaders.h"
#include "Projection.h"
#include "host/model/Text.h"

namespace fxhost {
namespace {

// Matches the size of `states_`: SetRenderState ignores higher states and RenderState reads them
// as 0.
constexpr std::uint32_t kStateCount = 32;
// Bounds the vertex list a single DrawPolygon copies into `scratch_`.
constexpr int kMaxPolygonVertices = 4096;  // larger polygons are refused
// Also the number of texture units and sampler uniforms set up in the constructor; a material's
// layers past the fourth are not drawn.
constexpr int kMaxLayers = 4;              // material layers drawn per shape

// Values of render state 3; ApplyBlend treats any value above kBlendAlpha as none.
enum BlendState : std::uint32_t { kBlendNone = 0, kBlendAdd = 1, kBlendMultiply = 2, kBlendAlpha = 3 };
enum CullState : std::uint32_t { kCullNone = 0, kCullCounterClockwise = 1, kCullClockwise = 2 };

// Font size follows the display: a line is a thirtieth of its height.
int FontPixels(std::uint32_t height) { return std::max(8, static_cast<int>(std::lround(height / 30.0))); }

// Takes the byte at `shift` and scales it to 0..1, e.g. colour 0x00FF8000 at shift 8 gives 0x80 =
// 128, and 128 / 255 ≈ 0.502.
float Channel(std::uint32_t color, int shift) {
    return static_cast<float>((color >> shift) & 0xFFu) / 255.0f;
}

// A rectangle argument of the copy and clear slots: all four -1 means the
// whole area; anything else is clamped to it. False when nothing is left.
bool Rectangle(int left, int top, int right, int bottom, int width, int height, int out[4]) {
    // Only the exact all -1 case means the whole area; a single -1 among real values is clamped to
    // 0 like any other number.
    if (left == -1 && top == -1 && right == -1 && bottom == -1) {
        out[0] = 0, out[1] = 0, out[2] = width, out[3] = height;
        return true;
    }
    out[0] = std::clamp(left, 0, width);
    out[1] = std::clamp(top, 0, height);
    out[2] = std::clamp(right, 0, width);
    out[3] = std::clamp(bottom, 0, height);
    // Right and bottom are exclusive, as GL's blit and scissor extents expect. For example (-5, 0,
    // 900, 600) on 800 x 600 becomes (0, 0, 800, 600), while (10, 20, 5, 30) has right below left
    // and yields false.
    return out[2] > out[0] && out[3] > out[1];
}

}  // namespace

GlBackend::GlBackend(std::uint32_t width, std::uint32_t height, const std::string& fontPath)
    : Backend(width, height) {
    const auto w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);
    glGenTextures(1, &colorTexture_);
    glBindTexture(GL_TEXTURE_2D, colorTexture_);
    // Storage only, with no data. MAX_LEVEL 0 makes this single level complete, so it samples
    // without mipmaps.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    // The framebuffer must be complete before the viewport and the first clear can act on it.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error(Printf("no %u x %u picture can be made", width, height));
    glViewport(0, 0, w, h);
    // Also resets the staleness and exactness flags, so a new back-end starts with an exact
    // picture.
    ClearPicture();
    // LEQUAL lets fragments at the stored depth pass, including depth 1.0 against the cleared far
    // plane.
    glDepthFunc(GL_LEQUAL);

    screenProgram_ = std::make_unique<GlProgram>(shaders::kScreenVertex, shaders::kScreenFragment);
    meshProgram_ = std::make_unique<GlProgram>(shaders::kMeshVertex, shaders::kMeshFragment);
    const GlProgram& mesh = *meshProgram_;
    // Aggregate initialisation: the names must stay in the field order of MeshUniforms.
    meshUniforms_ = {mesh.Uniform("worldView"), mesh.Uniform("projection"), mesh.Uniform("normalMatrix"),
                     mesh.Uniform("sceneAmbient"), mesh.Uniform("diffuse"), mesh.Uniform("ambient"),
                     mesh.Uniform("specular"), mesh.Uniform("emissive"), mesh.Uniform("power"),
                     mesh.Uniform("layerCount"), mesh.Uniform("layerBlend"), mesh.Uniform("layerSource"),
                     mesh.Uniform("layerTextured"), mesh.Uniform("layerChannel")};
    screenMode_ = screenProgram_->Uniform("mode");
    glUseProgram(meshProgram_->Id());
    const char* samplerNames[kMaxLayers] = {"layerTexture0", "layerTexture1", "layerTexture2",
                                            "layerTexture3"};
    // Sampler uniform i reads texture unit i, the unit DrawGeometry binds layer i to. The values
    // persist with the program, so they are set once here.
    for (int i = 0; i < kMaxLayers; ++i) glUniform1i(meshProgram_->Uniform(samplerNames[i]), i);
    glUseProgram(screenProgram_->Id());
    glUniform1i(screenProgram_->Uniform("image"), 0);
    // The screen size is fixed at construction, like the picture itself.
    glUniform2f(screenProgram_->Uniform("screenSize"), static_cast<float>(width), static_cast<float>(height));
    glUseProgram(0);

    glGenVertexArrays(1, &screenArray_);
    glGenBuffers(1, &screenBuffer_);
    glBindVertexArray(screenArray_);
    glBindBuffer(GL_ARRAY_BUFFER, screenBuffer_);
    // The attribute layout follows ScreenVertexGl: position at offset 0, texture coordinates at 8
    // bytes, RGBA colour at 16 bytes, with a 32-byte stride.
    const auto stride = static_cast<GLsizei>(sizeof(ScreenVertexGl));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glGenSamplers(4, samplers_);
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i selects linear filtering and bit 1 selects clamping, so samplers_[3] is
        // linear and clamped. Sampler() builds the same index.
        const GLint filter = (i & 1) != 0 ? GL_LINEAR : GL_NEAREST;
        const GLint wrap = (i & 2) != 0 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, wrap);
    }
    if (!fontPath.empty()) {
        // A font that cannot be loaded is reported but not fatal; text drawing is then skipped.
        try {
            font_ = std::make_unique<FontAtlas>(fontPath, FontPixels(height));
            fontTexture_ = std::make_unique<FontTexture>(*font_);
        } catch (const std::exception& error) {
            HostMessage(std::string(error.what()) + "; text is not drawn");
        }
    }
    CheckErrors("setup");
}

GlBackend::~GlBackend() {
    fontTexture_.reset();
    screenProgram_.reset();
    meshProgram_.reset();
    glDeleteSamplers(4, samplers_);
    glDeleteVertexArrays(1, &screenArray_);
    glDeleteBuffers(1, &screenBuffer_);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &colorTexture_);
    glDeleteRenderbuffers(1, &depthBuffer_);
}


// Black, depth at the far plane: the picture before a run's first frame.
void GlBackend::ClearPicture() {
    // Binds the picture first so the clear reaches it whatever was bound. The depth mask must be
    // on, because glClear leaves depth untouched when it is off.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    screenStale_ = depthStale_ = false;
    leftoversShown_ = copiedWhilePassing_ = false;
}

// Returns false while passing. Otherwise, the first call after a pass that finds either buffer
// still stale marks the leftovers as shown. It then clears the stale flags, so later calls change
// nothing.
bool GlBackend::Rasterising() {
    if (Passing()) return false;
    if (screenStale_ || depthStale_) {
        leftoversShown_ = true;
        screenStale_ = depthStale_ = false;
    }
    return true;
}

void GlBackend::CheckErrors(const char* operation) {
    // glGetError yields one queued flag per call, so the loop drains them all, counting and
    // reporting each one.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        ++glErrors_;
        HostMessage(Printf("GL error 0x%04X after %s", error, operation));
    }
}

std::uint32_t GlBackend::RenderState(std::uint32_t state) const {
    return state < kStateCount ? states_[state] : 0;
}

void GlBackend::BeginFrame(int, float) {
    facesDrawn_ = 0;
    // A passed frame would have changed both buffers, so after it neither holds what it should.
    if (Passing()) screenStale_ = depthStale_ = true;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, static_cast<GLsizei>(Width()), static_cast<GLsizei>(Height()));
}

void GlBackend::EndFrame() { CheckErrors("the frame"); }

// Textures and shapes go before the picture is cleared. `camera_` is dropped so that no later draw
// reads a record from this run.
void GlBackend::ReleaseRunResources() {
    textures_.Clear();
    geometries_.Clear();
    camera_ = nullptr;
    ClearPicture();
    CheckErrors("releasing the run's textures and shapes");
}

bool GlBackend::LastDrawnCamera(fx::CameraRecord& camera) const {
    // `camera` is left untouched when nothing has been recorded.
    if (hasDrawnCamera_) camera = drawnCamera_;
    return hasDrawnCamera_;
}

void GlBackend::ReadPicture(std::vector<std::uint8_t>& rgba) {
    rgba.resize(static_cast<std::size_t>(Width()) * Height() * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // Rows are packed with no padding, matching the width x height x 4 size of `rgba`.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(Width()), static_cast<GLsizei>(Height()), GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    CheckErrors("reading the picture");
}

// Everything is drawn when it is asked for; the brackets only mark a scene.
void GlBackend::BeginDraw() {}
// Always reports success.
int GlBackend::EndDraw() {
    CheckErrors("EndDraw");
    return 0;
}

void GlBackend::CopyPictureToTexture(int source, fx::TextureHandle texture, int srcLeft, int srcTop,
                                     int srcRight, int srcBottom, int dstLeft, int dstTop,
                                     int dstRight, int dstBottom) {
    TextureEntry* entry = textures_.Find(texture);
    // Any source other than the picture, or an unknown texture, makes the call do nothing.
    if (source != 0 || entry == nullptr) return;  // only the picture is a source
    // A passed frame has no correct picture to copy, so the texture misses this content and the
    // picture is no longer exact.
    if (Passing()) {
        copiedWhilePassing_ = true;
        return;
    }
    // Its result is not needed here, since this point is reached only when not passing. It is
    // called for the leftover bookkeeping.
    Rasterising();  // a copy of leftovers shows them later
    int from[4], to[4];
    if (!Rectangle(srcLeft, srcTop, srcRight, srcBottom, static_cast<int>(Width()),
                   static_cast<int>(Height()), from) ||
        !Rectangle(dstLeft, dstTop, dstRight, dstBottom, entry->width, entry->height, to))
        return;
    // Each texture's framebuffer is made on its first copy and kept in the entry for later copies.
    if (entry->framebuffer == 0) {
        glGenFramebuffers(1, &entry->framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, entry->framebuffer);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               entry->texture, 0);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, entry->framebuffer);
    // Both keep the top row first, so the rows map straight across.
    glBlitFramebuffer(from[0], from[1], from[2], from[3], to[0], to[1], to[2], to[3],
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    CheckErrors("CopyPictureToTexture");
}

void GlBackend::ClearBuffers(std::uint32_t flags, int left, int top, int right, int bottom) {
    GLbitfield mask = 0;
    if ((flags & fx::kClearColor) != 0) mask |= GL_COLOR_BUFFER_BIT;
    if ((flags & fx::kClearDepth) != 0) mask |= GL_DEPTH_BUFFER_BIT;
    int area[4];
    // Nothing happens with no recognised flag, while passing, or when the area is empty. A skipped
    // clear while passing leaves the staleness flags set.
    if (mask == 0 || Passing() ||
        !Rectangle(left, top, right, bottom, static_cast<int>(Width()), static_cast<int>(Height()), area))
        return;
    // Only a whole-area clear ends the staleness of the buffer it clears. A full colour-only clear
    // therefore leaves `depthStale_` set.
    if (area[0] == 0 && area[1] == 0 && area[2] == static_cast<int>(Width()) &&
        area[3] == static_cast<int>(Height())) {
        if ((mask & GL_COLOR_BUFFER_BIT) != 0) screenStale_ = false;
        if ((mask & GL_DEPTH_BUFFER_BIT) != 0) depthStale_ = false;
    } else {
        Rasterising();  // a part cleared: the leftovers around it stay
    }
    const std::uint32_t color = states_[fx::kStateClearColor];
    // Alpha is fixed at 1, in keeping with the picture's alpha staying 1 under every blend.
    glClearColor(Channel(color, 16), Channel(color, 8), Channel(color, 0), 1.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(area[0], area[1], area[2] - area[0], area[3] - area[1]);
    // A depth clear has no effect while the depth mask is off.
    glDepthMask(GL_TRUE);
    glClear(mask);
    glDisable(GL_SCISSOR_TEST);
    CheckErrors("ClearBuffers");
}

void GlBackend::SetRenderState(std::uint32_t state, std::uint32_t value) {
    if (state < kStateCount) states_[state] = value;
}

fx::TextureHandle GlBackend::LoadTexture(const char* fileName, int width, int height, int) {
    std::string error;
    fx::TextureHandle handle = 0;
    // A null name asks for a blank texture of `width` x `height`. On failure the handle is 0 and a
    // message is sent; the flags argument is not used.
    if (fileName == nullptr) {
        handle = textures_.Create(width, height, error);
        if (handle == 0) HostMessage("cannot create an empty texture: " + error);
    } else {
        handle = textures_.Load(fileName, error);
        if (handle == 0) HostMessage("cannot load the texture '" + Cp1252ToUtf8(fileName) + "': " + error);
    }
    CheckErrors("LoadTexture");
    return handle;
}

void GlBackend::FreeTexture(fx::TextureHandle texture) {
    textures_.Free(texture);
    CheckErrors("FreeTexture");
}

void GlBackend::ApplyBlend(std::uint32_t mode) {
    if (mode == kBlendNone || mode > kBlendAlpha) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    // The picture's own alpha stays 1: only colour blends.
    switch (mode) {
    // Colour becomes source + destination; the alpha factors (zero, one) keep the destination's
    // alpha.
    case kBlendAdd: glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE); break;
    // Colour becomes source × destination.
    case kBlendMultiply: glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE); break;
    default: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE); break;
    }
}

GLuint GlBackend::Sampler() const {
    // For example, filtering 1 with addressing 0 picks samplers_[1]: linear and repeating.
    const int filter = states_[fx::kStateTextureFilter] != 0 ? 1 : 0;
    const int clamp = states_[fx::kStateTextureAddress] != 0 ? 2 : 0;
    return samplers_[filter + clamp];
}

void GlBackend::DrawScreen(const std::vector<ScreenVertexGl>& vertices, GLenum primitive, ScreenMode mode,
                           GLuint texture) {
    // Screen vertices are already in pixels, so depth and culling are off. Every binding made here
    // is undone at the end so that it does not leak into other draws.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(screenProgram_->Id());
    glUniform1i(screenMode_, static_cast<GLint>(mode));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(screenArray_);
    glBindBuffer(GL_ARRAY_BUFFER, screenBuffer_);
    // The vertices are re-specified on each call, so the buffer always holds exactly this draw's
    // data.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ScreenVertexGl)),
                 vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(primitive, 0, static_cast<GLsizei>(vertices.size()));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

void GlBackend::DrawPolygon(const fx::ScreenVertex* vertices, int count) {
    if (vertices == nullptr || count < 3) return;
    // The checks come before Rasterising, so a refused or empty polygon does not count as showing
    // leftovers.
    if (count > kMaxPolygonVertices) {
        HostMessage(Printf("polygon of %d vertices refused (at most %d)", count, kMaxPolygonVertices));
        return;
    }
    if (!Rasterising()) return;
    scratch_.clear();
    for (int i = 0; i < count; ++i) {
        const fx::ScreenVertex& v = vertices[i];
        scratch_.push_back({v.x, v.y, v.u, v.v, v.r, v.g, v.b, v.a});
    }
    // Uses render state 5; an unknown or zero handle draws the vertices' colour alone.
    const TextureEntry* texture = textures_.Find(states_[fx::kStateTexture]);
    ApplyBlend(states_[fx::kStateBlend]);
    glBindSampler(0, Sampler());
    // Drawn as a fan from the first vertex, which covers the polygon exactly when it is convex.
    DrawScreen(scratch_, GL_TRIANGLE_FAN, texture != nullptr ? ScreenMode::Textured : ScreenMode::Colour,
               texture != nullptr ? texture->texture : 0);
    glBindSampler(0, 0);
    glDisable(GL_BLEND);
    CheckErrors("DrawPolygon");
}

void GlBackend::OnDrawText(int x, int y, std::uint32_t color, const std::string& text) {
    // Nothing happens without a font, with empty text, or while passing.
    if (font_ == nullptr || text.empty() || !Rasterising()) return;
    glyphs_.clear();
    font_->Layout(text, static_cast<float>(x), static_cast<float>(y), glyphs_);
    const float r = Channel(color, 16), g = Channel(color, 8), b = Channel(color, 0);
    scratch_.clear();
    for (const GlyphQuad& q : glyphs_) {
        // Each glyph becomes two triangles, (x0,y0)(x1,y0)(x1,y1) and (x0,y0)(x1,y1)(x0,y1). Alpha
        // is 1 and the texture supplies the coverage.
        const ScreenVertexGl corners[6] = {
            {q.x0, q.y0, q.u0, q.v0, r, g, b, 1}, {q.x1, q.y0, q.u1, q.v0, r, g, b, 1},
            {q.x1, q.y1, q.u1, q.v1, r, g, b, 1}, {q.x0, q.y0, q.u0, q.v0, r, g, b, 1},
            {q.x1, q.y1, q.u1, q.v1, r, g, b, 1}, {q.x0, q.y1, q.u0, q.v1, r, g, b, 1},
        };
        scratch_.insert(scratch_.end(), std::begin(corners), std::end(corners));
    }
    // The layout may produce no quads, in which case nothing is drawn.
    if (scratch_.empty()) return;
    // Text always covers what is under it by its glyphs' coverage.
    ApplyBlend(kBlendAlpha);
    DrawScreen(scratch_, GL_TRIANGLES, ScreenMode::Glyphs, fontTexture_->Id());
    glDisable(GL_BLEND);
    CheckErrors("DrawText");
}

fx::MeshHandle GlBackend::RegisterGeometry(fx::GeometryInterface* geometry) {
    const fx::MeshHandle handle = geometries_.Register(geometry);
    CheckErrors("RegisterGeometry");
    return handle;
}

void GlBackend::ReleaseGeometry(fx::MeshHandle handle) {
    geometries_.Release(handle);
    CheckErrors("ReleaseGeometry");
}

void GlBackend::SetWorldTransform(const fx::Matrix* world) {
    // A null matrix resets the world transform to identity.
    world_ = world != nullptr ? *world : fx::kIdentityMatrix;
}

// Only the pointer is kept; the record is read again at each DrawGeometry, so it must stay valid
// until then.
void GlBackend::SetCamera(const fx::CameraRecord* camera) { camera_ = camera; }

int GlBackend::DrawGeometry(fx::MeshHandle handle) {
    std::string problem;
    CachedGeometry* entry = nullptr;
    // Pass takes the shape's change flags without uploading. Refresh uploads, and render state 21
    // chooses which normals.
    if (Passing()) {
        entry = geometries_.Pass(handle);
    } else {
        Rasterising();
        entry = geometries_.Refresh(handle, states_[fx::kStateSuppliedNormals] != 0, problem);
        if (!problem.empty()) HostMessage(Printf("shape %u: ", handle) + problem);
    }
    if (entry == nullptr) {
        HostMessage(Printf("DrawGeometry: unknown shape handle %u", handle));
        return 0;
    }
    // The camera is copied even in passed frames, so LastDrawnCamera also follows frames that were
    // not drawn.
    if (camera_ != nullptr) {
        drawnCamera_ = *camera_;
        hasDrawnCamera_ = true;
    }
    // Nothing is drawn while passing, though the shape's changes were taken above.
    if (Passing()) return 0;
    const CameraView camera = ResolveCamera(camera_, static_cast<float>(Width()),
                                            static_cast<float>(Height()), problem);
    if (!problem.empty()) HostMessage(problem);

    glUseProgram(meshProgram_->Id());
    const Mat4 worldView = WorldView(world_, camera.view);
    const Mat4 projection = Perspective(camera);
    const Mat3 normals = NormalMatrix(world_, camera.view);
    glUniformMatrix4fv(meshUniforms_.worldView, 1, GL_FALSE, worldView.m);
    glUniformMatrix4fv(meshUniforms_.projection, 1, GL_FALSE, projection.m);
    glUniformMatrix3fv(meshUniforms_.normalMatrix, 1, GL_FALSE, normals.m);
    const std::uint32_t ambient = states_[fx::kStateAmbient];
    glUniform3f(meshUniforms_.sceneAmbient, Channel(ambient, 16), Channel(ambient, 8),
                Channel(ambient, 0));

    // Render state 15 turns both the depth test and depth writes on or off.
    if (states_[fx::kStateDepthBuffer] != 0) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // The picture is stored upside down against GL's window convention, so a
    // face clockwise on screen is counter-clockwise to GL.
    const std::uint32_t cull = states_[fx::kStateCulling];
    // Because the picture is flipped for GL, state 1 (counter-clockwise on screen) culls GL's back
    // faces, which are GL-clockwise. State 2 culls the front faces.
    if (cull == kCullCounterClockwise || cull == kCullClockwise) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(cull == kCullCounterClockwise ? GL_BACK : GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }
    ApplyBlend(states_[fx::kStateBlend]);

    fx::GeometryInterface& geometry = *entry->geometry;
    const std::uint32_t materialCount = geometry.MaterialCount();
    glBindVertexArray(entry->vertexArray);
    for (const MaterialRange& range : entry->ranges) {
        // A range naming a material the shape no longer reports is skipped; its faces are neither
        // drawn nor counted.
        if (range.material >= materialCount) continue;
        const fx::Material* material = geometry.GetMaterial(range.material);
        glUniform4fv(meshUniforms_.diffuse, 1, material->color1);
        glUniform4fv(meshUniforms_.ambient, 1, material->color2);
        glUniform4fv(meshUniforms_.specular, 1, material->color3);
        glUniform4fv(meshUniforms_.emissive, 1, material->color4);
        glUniform1f(meshUniforms_.power, material->power);
        const int layers = static_cast<int>(std::min<std::size_t>(material->layers.size(), kMaxLayers));
        GLint blend[kMaxLayers] = {}, source[kMaxLayers] = {}, textured[kMaxLayers] = {},
              channel[kMaxLayers] = {};
        for (int i = 0; i < layers; ++i) {
            const fx::MaterialLayer& layer = material->layers[static_cast<std::size_t>(i)];
            blend[i] = static_cast<GLint>(layer.blend);
            source[i] = static_cast<GLint>(layer.source);
            // A channel the upload did not include falls back to channel 0.
            channel[i] = layer.channel < entry->channelCount ? static_cast<GLint>(layer.channel) : 0;
            const TextureEntry* texture = textures_.Find(layer.texture);
            textured[i] = texture != nullptr ? 1 : 0;
            // Layer i uses unit i, matching the sampler uniforms set in the constructor; units
            // past `layers` keep their earlier binding.
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            glBindTexture(GL_TEXTURE_2D, texture != nullptr ? texture->texture : 0);
            glBindSampler(static_cast<GLuint>(i), Sampler());
        }
        glUniform1i(meshUniforms_.layerCount, layers);
        // All four entries are uploaded each time; entries past `layers` stay 0.
        glUniform1iv(meshUniforms_.layerBlend, kMaxLayers, blend);
        glUniform1iv(meshUniforms_.layerSource, kMaxLayers, source);
        glUniform1iv(meshUniforms_.layerTextured, kMaxLayers, textured);
        glUniform1iv(meshUniforms_.layerChannel, kMaxLayers, channel);
        // The offset is in bytes: a firstIndex of 300 starts at 300 × 4 = 1200.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(range.firstIndex) *
                                               sizeof(std::uint32_t)));
        // Three indices per face, e.g. an indexCount of 36 adds 12 faces.
        facesDrawn_ += range.indexCount / 3;
    }
    // All four units are unbound so that no shape texture stays bound for later screen draws.
    for (GLuint i = 0; i < kMaxLayers; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindSampler(i, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    CheckErrors("DrawGeometry");
    return 0;
}

}  // namespace fxhost
