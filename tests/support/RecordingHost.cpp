/*
 * Implements the SystemHandler test double. Each handler call formats its arguments into one text
 * line and hands it to Log, which counts every call and keeps the line only while `recording` is
 * on. With recording off, most methods pass an empty string instead of formatting; LoadTexture and
 * RegisterGeometry format either way. Answers come from public fields a test sets beforehand:
 * display, textureHandles, nextMesh, endDrawResult and drawGeometryResult. Clear drops the
 * recorded lines, messages and count, but keeps those settings, the texture load counter and the
 * registered geometry.
 */
#include "RecordingHost.h"

#include <cstdarg>
#include <cstdio>

namespace fx::test {
namespace {

// vsnprintf first measures the text on a copy, because it consumes the va_list it is given. It
// then writes into a string of that length, and size + 1 lets it put its terminator in the
// string's own trailing null. For "%d" with 42, the length is 2 and the result is "42". A negative
// length gives an empty string.
std::string Format(const char* format, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

// The format attribute lets GCC and Clang check the arguments against the format string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = Format(format, arguments);
    va_end(arguments);
    return text;
}

}  // namespace

RecordingHost::RecordingHost() { SetDisplay(640, 480); }

void RecordingHost::SetDisplay(std::uint32_t width, std::uint32_t height) {
    // The struct is zeroed first, so every field other than the size, bit counts and shifts reads
    // 0.
    display = {};
    display.width = width;
    display.height = height;
    display.redBits = display.greenBits = display.blueBits = 8;
    // Shifts of 16, 8 and 0 lay out a pixel as 0xRRGGBB.
    display.redShift = 16;
    display.greenShift = 8;
    display.blueShift = 0;
}

std::vector<std::string> RecordingHost::CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& call : calls)
        if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
}

// The handle settings, texturesLoaded_, registered, lastPolygon, camera and world are left as they
// are.
void RecordingHost::Clear() {
    calls.clear();
    messages.clear();
    callCount = 0;
}

// Every handler call counts, even with recording off; only the line's storage depends on
// `recording`.
void RecordingHost::Log(std::string line) {
    ++callCount;
    if (recording) calls.push_back(std::move(line));
}

void RecordingHost::Message(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = Format(format, arguments);
    va_end(arguments);
    // The text is formatted even when not recording; it is stored in `messages` and, through Log,
    // in `calls` only while recording.
    if (recording) messages.push_back(text);
    Log("Message(" + text + ")");
}

void RecordingHost::QueryDisplay(DisplayInfo* info, int reserved) {
    *info = display;
    Log(recording ? Printf("QueryDisplay(%d)", reserved) : std::string());
}

void RecordingHost::BeginDraw() { Log(recording ? "BeginDraw" : std::string()); }

int RecordingHost::EndDraw() {
    Log(recording ? "EndDraw" : std::string());
    return endDrawResult;
}

void RecordingHost::CopyPictureToTexture(int source, TextureHandle texture, int srcLeft,
                                         int srcTop, int srcRight, int srcBottom, int dstLeft,
                                         int dstTop, int dstRight, int dstBottom) {
    Log(recording ? Printf("CopyPictureToTexture(%d, %u, %d, %d, %d, %d, %d, %d, %d, %d)", source,
                           texture, srcLeft, srcTop, srcRight, srcBottom, dstLeft, dstTop,
                           dstRight, dstBottom)
                  : std::string());
}

void RecordingHost::ClearBuffers(std::uint32_t flags, int left, int top, int right, int bottom) {
    Log(recording ? Printf("ClearBuffers(%u, %d, %d, %d, %d)", flags, left, top, right, bottom)
                  : std::string());
}

void RecordingHost::DrawText(int x, int y, std::uint32_t color, const char* format, ...) {
    // Returning early skips formatting the variadic text, but Log({}) still counts the call.
    if (!recording) return Log({});
    va_list arguments;
    va_start(arguments, format);
    std::string text = Format(format, arguments);
    va_end(arguments);
    // The colour is printed as six hex digits, e.g. 0xFF0000.
    Log(Printf("DrawText(%d, %d, 0x%06X, %s)", x, y, color, text.c_str()));
}

void RecordingHost::SetRenderState(std::uint32_t state, std::uint32_t value) {
    Log(recording ? Printf("SetRenderState(%u, 0x%X)", state, value) : std::string());
}

TextureHandle RecordingHost::LoadTexture(const char* fileName, int width, int height, int flags) {
    // With textureHandles {7, 9}, loads return 7, 9, 0, 0, ...; with an empty list they return 1,
    // 2, 3, ....
    TextureHandle handle;
    if (textureHandles.empty()) {
        handle = static_cast<TextureHandle>(texturesLoaded_ + 1);
    } else {
        handle = texturesLoaded_ < textureHandles.size() ? textureHandles[texturesLoaded_] : 0;
    }
    ++texturesLoaded_;
    // This line is formatted even with recording off; a null file name prints as "null".
    Log(Printf("LoadTexture(%s, %d, %d, %d) -> %u", fileName ? fileName : "null", width, height,
               flags, handle));
    return handle;
}

void RecordingHost::FreeTexture(TextureHandle texture) {
    Log(recording ? Printf("FreeTexture(%u)", texture) : std::string());
}

void RecordingHost::DrawPolygon(const ScreenVertex* vertices, int count) {
    if (recording) lastPolygon.assign(vertices, vertices + count);
    Log(recording ? Printf("DrawPolygon(%d)", count) : std::string());
}

MeshHandle RecordingHost::RegisterGeometry(GeometryInterface* geometry) {
    const MeshHandle handle = nextMesh;
    // A nextMesh of 0 makes every call return 0, with nothing added to `registered` and no
    // advance. Otherwise handles count up from nextMesh.
    if (handle != 0) {
        registered.push_back(geometry);
        ++nextMesh;
    }
    Log(Printf("RegisterGeometry -> %u", handle));
    return handle;
}

void RecordingHost::ReleaseGeometry(MeshHandle handle) {
    Log(recording ? Printf("ReleaseGeometry(%u)", handle) : std::string());
}

int RecordingHost::DrawGeometry(MeshHandle handle) {
    Log(recording ? Printf("DrawGeometry(%u)", handle) : std::string());
    return drawGeometryResult;
}

void RecordingHost::SetWorldTransform(const Matrix* worldMatrix) {
    // The matrix is copied, while SetCamera below keeps only the caller's pointer.
    world = *worldMatrix;
    Log(recording ? "SetWorldTransform" : std::string());
}

void RecordingHost::SetCamera(const CameraRecord* cameraRecord) {
    camera = cameraRecord;
    Log(recording ? Printf("SetCamera(%s)", cameraRecord ? "record" : "null") : std::string());
}

}  // namespace fx::test
