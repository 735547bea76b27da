/*
 * Turns each host call into one text line on out_, writing floats through Fixed4 and matrices as
 * bracketed rows. Line drops everything when out_ is null, so the null checks in the callers only
 * skip the formatting. Some state is kept even without a stream. Texture handles count up from 1,
 * and geometries sit in a vector indexed by handle minus one. The face count is reset by
 * BeginFrame and raised by DrawGeometry, which also clears each shape's change flags as it reports
 * them.
 */
#include "TraceBackend.h"

#include "host/model/Text.h"

namespace fxhost {
namespace {

std::string Number(float value) { return Fixed4(value); }

// Prints four rows of three numbers, as "[a b c; d e f; g h i; j k l]". The fourth column of each
// row is never printed.
std::string MatrixText(const fx::Matrix& matrix) {
    std::string text = "[";
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            text += Number(matrix.m[row][column]);
            text += column < 2 ? " " : "";
        }
        text += row < 3 ? "; " : "]";
    }
    return text;
}

// Only tests that the file opens for binary reading. It is closed at once and nothing is read from
// it.
bool Readable(const char* fileName) {
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

}  // namespace

TraceBackend::TraceBackend(std::uint32_t width, std::uint32_t height, std::FILE* out)
    : Backend(width, height), out_(out) {}

void TraceBackend::Line(const std::string& text) {
    if (out_ != nullptr) std::fprintf(out_, "%s\n", text.c_str());
}

// The count resets even with no stream, so FacesDrawn stays per frame in the bench.
void TraceBackend::BeginFrame(int index, float time) {
    facesDrawn_ = 0;
    if (out_ != nullptr) Line(Printf("frame %d t=%s", index, Number(time).c_str()));
}

void TraceBackend::EffectOperation(const std::string& id, const std::string& operation) {
    if (out_ != nullptr) Line(id + "." + operation);
}

void TraceBackend::OnMessage(const std::string& text) { Line("  Message(" + text + ")"); }

void TraceBackend::OnDrawText(int x, int y, std::uint32_t color, const std::string& text) {
    if (out_ != nullptr)
        Line(Printf("  DrawText(%d, %d, 0x%06X, %s)", x, y, color, TraceQuoted(Cp1252ToUtf8(text)).c_str()));
}

void TraceBackend::QueryDisplay(fx::DisplayInfo* info, int reserved) {
    Backend::QueryDisplay(info, reserved);
    if (out_ != nullptr) Line(Printf("  QueryDisplay(%d) -> %ux%u", reserved, Width(), Height()));
}

void TraceBackend::BeginDraw() { Line("  BeginDraw"); }

// Always reports success with 0, and draws nothing.
int TraceBackend::EndDraw() {
    Line("  EndDraw -> 0");
    return 0;
}

void TraceBackend::CopyPictureToTexture(int source, fx::TextureHandle texture, int srcLeft,
                                        int srcTop, int srcRight, int srcBottom, int dstLeft,
                                        int dstTop, int dstRight, int dstBottom) {
    if (out_ != nullptr)
        Line(Printf("  CopyPictureToTexture(%d, %u, %d, %d, %d, %d, %d, %d, %d, %d)", source,
                    texture, srcLeft, srcTop, srcRight, srcBottom, dstLeft, dstTop, dstRight,
                    dstBottom));
}

void TraceBackend::ClearBuffers(std::uint32_t flags, int left, int top, int right, int bottom) {
    if (out_ != nullptr)
        Line(Printf("  ClearBuffers(%u, %d, %d, %d, %d)", flags, left, top, right, bottom));
}

void TraceBackend::SetRenderState(std::uint32_t state, std::uint32_t value) {
    if (out_ != nullptr) Line(Printf("  SetRenderState(%u, 0x%X)", state, value));
}

fx::TextureHandle TraceBackend::LoadTexture(const char* fileName, int width, int height,
                                            int flags) {
    // A file texture exists when its file can be read; an empty one always.
    const bool ok = fileName == nullptr ? width > 0 && height > 0 : Readable(fileName);
    // A failed load gets handle 0, and nextTexture_ moves only on success. For example, an
    // unreadable file followed by a readable one gives 0, then 1.
    const fx::TextureHandle handle = ok ? nextTexture_++ : 0;
    if (out_ == nullptr) return handle;
    std::string name = "null";
    // An empty texture, with no file name, is printed as null.
    if (fileName != nullptr) name = TraceQuoted(Cp1252ToUtf8(fileName));
    Line(Printf("  LoadTexture(%s, %d, %d, %d) -> %u", name.c_str(), width, height, flags, handle));
    return handle;
}

void TraceBackend::FreeTexture(fx::TextureHandle texture) {
    if (out_ != nullptr) Line(Printf("  FreeTexture(%u)", texture));
}

void TraceBackend::DrawPolygon(const fx::ScreenVertex* vertices, int count) {
    if (out_ == nullptr) return;
    Line(Printf("  DrawPolygon(%d)", count));
    // With null vertices only the count line is written.
    for (int i = 0; vertices != nullptr && i < count; ++i) {
        const fx::ScreenVertex& v = vertices[i];
        Line("    xy " + Number(v.x) + " " + Number(v.y) + " z " + Number(v.z) + " uv " +
             Number(v.u) + " " + Number(v.v) + " rgba " + Number(v.r) + " " + Number(v.g) + " " +
             Number(v.b) + " " + Number(v.a));
    }
}

fx::MeshHandle TraceBackend::RegisterGeometry(fx::GeometryInterface* geometry) {
    // A null geometry takes no slot and gets 0, so 0 never names a registered shape.
    if (geometry == nullptr) {
        Line("  RegisterGeometry(null) -> 0");
        return 0;
    }
    geometries_.push_back(geometry);
    // The handle is the new size, so the first shape gets 1 and handle h sits at index h - 1.
    // Released slots are never reused, so handles keep growing.
    const auto handle = static_cast<fx::MeshHandle>(geometries_.size());
    if (out_ != nullptr)
        Line(Printf("  RegisterGeometry(%u vertices, %u faces, %u materials, %u channels) -> %u",
                    geometry->VertexCount(), geometry->FaceCount(), geometry->MaterialCount(),
                    geometry->UVChannelCount(), handle));
    return handle;
}

void TraceBackend::ReleaseGeometry(fx::MeshHandle handle) {
    // An out-of-range handle changes nothing but is still traced. A released slot turns null, so a
    // later DrawGeometry reports it as unknown.
    if (handle >= 1 && handle <= geometries_.size()) geometries_[handle - 1] = nullptr;
    if (out_ != nullptr) Line(Printf("  ReleaseGeometry(%u)", handle));
}

int TraceBackend::DrawGeometry(fx::MeshHandle handle) {
    // Handle 0, a handle past the end and a released handle all give null here.
    fx::GeometryInterface* geometry =
        handle >= 1 && handle <= geometries_.size() ? geometries_[handle - 1] : nullptr;
    if (geometry == nullptr) {
        Line(Printf("  DrawGeometry(%u) -> unknown handle", handle));
        return 0;
    }
    // Read the change flags and clear them, as a drawing host does after it
    // has uploaded the shape again.
    const bool verticesChanged = geometry->VerticesChanged();
    const bool facesChanged = geometry->FacesChanged();
    // Only flags that were set are cleared. A shape left unchanged since its last draw is reported
    // without flags.
    if (verticesChanged) geometry->SetVerticesChanged(false);
    if (facesChanged) geometry->SetFacesChanged(false);
    // Counted even with a null stream, since this total is the bench's measure.
    facesDrawn_ += geometry->FaceCount();
    if (out_ != nullptr)
        Line(Printf("  DrawGeometry(%u) %u vertices, %u faces%s%s", handle, geometry->VertexCount(),
                    geometry->FaceCount(), verticesChanged ? ", vertices changed" : "",
                    facesChanged ? ", faces changed" : ""));
    // Returns 0 whether the handle was known or not.
    return 0;
}

void TraceBackend::SetWorldTransform(const fx::Matrix* world) {
    if (out_ != nullptr) Line("  SetWorldTransform(" + (world ? MatrixText(*world) : "null") + ")");
}

void TraceBackend::SetCamera(const fx::CameraRecord* camera) {
    if (out_ == nullptr) return;
    // Returns the void result of Line, which ends the call after the null camera's line.
    if (camera == nullptr) return Line("  SetCamera(null)");
    Line("  SetCamera(" + MatrixText(camera->matrix) + " fov " + Number(camera->fov) + " near " +
         Number(camera->nearPlane) + " far " + Number(camera->farPlane) + " size " +
         Number(camera->width) + "x" + Number(camera->height) + ")");
}

}  // namespace fxhost
