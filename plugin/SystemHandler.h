// The host's rendering and message object, as the module calls it. The module
// calls the operations below by slot; the slot number is the position of the
// operation in the virtual table and is fixed. Slots the module never calls are
// declared as placeholders so the numbers hold.
//
// Threading: the host calls every effect operation from one rendering thread,
// and the module calls the host back only from within those calls.
//
// Reference for host authors: docs/hosting.md.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CameraRecord.h"
#include "Engine.h"
#include "GeometryInterface.h"

// <windows.h> defines DrawText as a macro (DrawTextA or DrawTextW), which would
// rename slot 11 below and every host's override of it. The macro is removed
// for good, not pushed and popped, so that a host's own SystemHandler compiles
// after <windows.h> too; call the Windows function as DrawTextA / DrawTextW.
// Include <windows.h> before this header, or undefine DrawText yourself.
#ifdef DrawText
#  undef DrawText
#endif

namespace fx {

// The display description that slot 3 fills: 13 words of 32 bits. Words 2, 6
// and 10-12 are not read by the module.
struct DisplayInfo {
    std::uint32_t width;   // pixels
    std::uint32_t height;  // pixels
    std::uint32_t reserved2;
    std::uint32_t redBits, greenBits, blueBits;
    std::uint32_t reserved6;
    std::uint32_t redShift, greenShift, blueShift;
    std::uint32_t reserved10[3];
};
static_assert(sizeof(DisplayInfo) == 52);
static_assert(offsetof(DisplayInfo, redBits) == 12 && offsetof(DisplayInfo, redShift) == 28);

// A vertex of a screen polygon: pixel position (origin top-left), depth, texture
// coordinates 0..1 across the texture, colour and opacity 0..1.
struct ScreenVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};
static_assert(sizeof(ScreenVertex) == 36);
static_assert(offsetof(ScreenVertex, u) == 12 && offsetof(ScreenVertex, r) == 20 &&
              offsetof(ScreenVertex, a) == 32);

// Handle of a registered shape; 0 means "refused" or "none".
using MeshHandle = std::uint32_t;
// Handle of a texture; 0 means "none" or "failed".
using TextureHandle = std::uint32_t;

// Clear flags of slot 10.
inline constexpr std::uint32_t kClearColor = 1;
inline constexpr std::uint32_t kClearDepth = 2;

// Render states the module sets through slot 13, named by what they control in
// the reference host. Only states 0 and 5 have a meaning the module relies on;
// the others are the host's to define, and the values below are those the
// module sends and the reference host gives them.
enum RenderState : std::uint32_t {
    kStateClearColor = 0,        // clear colour of slot 10, in DisplayInfo's pixel layout
    kStateBlend = 3,             // blending of polygons and shapes: 0 none, 1 add, 2 multiply,
                                 // 3 alpha (Blur sends 3, Visor 0)
    kStateTexture = 5,           // texture handle of screen polygons; 0 untextured
    kStateTextureFilter = 12,    // 0 nearest, 1 bilinear (Blur 1, Visor 0)
    kStateTextureAddress = 13,   // 0 repeat, 1 clamp to the edge (Blur 1)
    kStateDepthBuffer = 15,      // shapes: 0 off, 1 depth test and write (Visor 1)
    kStateSuppliedNormals = 21,  // shapes: 0 computed normals (slot 11 of the shape),
                                 // 1 supplied ones (slot 3) (mesh drawing; Visor 0)
    kStateCulling = 23,          // shapes: 0 none, 1 counter-clockwise faces, 2 clockwise (Visor 0)
    kStateAmbient = 24,          // ambient light 0xAARRGGBB, alpha unused (Visor 0xFF505050)
};

class SystemHandler {
public:
    // Slot 0: report a message; printf-style, Windows-1252 text. Returns
    // nothing; the caller goes on.
    virtual void Message(const char* format, ...) = 0;
    virtual void Unused1() {}  // slot 1
    virtual void Unused2() {}  // slot 2
    // Slot 3: fill `info`; `reserved` is 0.
    virtual void QueryDisplay(DisplayInfo* info, int reserved) = 0;
    // Slots 4 and 5: bracket drawing. EndDraw's result is passed on by the
    // effect that called it.
    virtual void BeginDraw() = 0;
    virtual int EndDraw() = 0;
    virtual void Unused6() {}  // slot 6
    virtual void Unused7() {}  // slot 7
    // Slot 8: copy the picture drawn so far into `texture`. The module passes
    // 0 as `source` and -1 for all eight rectangle coordinates: whole picture
    // to whole texture, scaled.
    virtual void CopyPictureToTexture(int source, TextureHandle texture, int srcLeft, int srcTop,
                                      int srcRight, int srcBottom, int dstLeft, int dstTop,
                                      int dstRight, int dstBottom) = 0;
    virtual void Unused9() {}  // slot 9
    // Slot 10: clear buffers (kClearColor | kClearDepth); the colour is render
    // state 0. The module passes -1 four times: the whole screen.
    virtual void ClearBuffers(std::uint32_t flags, int left, int top, int right, int bottom) = 0;
    // Slot 11: draw text at pixel (x, y), colour 0x00RRGGBB, printf-style.
    virtual void DrawText(int x, int y, std::uint32_t color, const char* format, ...) = 0;
    virtual void Unused12() {}  // slot 12
    // Slot 13: set a render state; it holds until set again.
    virtual void SetRenderState(std::uint32_t state, std::uint32_t value) = 0;
    virtual void Unused14() {}  // slot 14
    virtual void Unused15() {}  // slot 15
    virtual void Unused16() {}  // slot 16
    // Slot 17: load the texture file `fileName`, or with a null name create an
    // empty texture of width x height texels; `flags` is 0. Returns 0 on failure.
    virtual TextureHandle LoadTexture(const char* fileName, int width, int height, int flags) = 0;
    // Slot 18: free a texture (0 is passed on like any other handle).
    virtual void FreeTexture(TextureHandle texture) = 0;
    virtual void Unused19() {}  // slot 19
    // Slot 20: draw a filled convex polygon of `count` vertices. The vertices
    // are read during the call only.
    virtual void DrawPolygon(const ScreenVertex* vertices, int count) = 0;
    virtual void Unused21() {}  // slot 21
    virtual void Unused22() {}  // slot 22
    virtual void Unused23() {}  // slot 23
    virtual void Unused24() {}  // slot 24
    // Slot 25: register a shape. The host keeps the pointer and reads the shape
    // through its virtual operations until ReleaseGeometry. Returns 0 on refusal.
    virtual MeshHandle RegisterGeometry(GeometryInterface* geometry) = 0;
    // Slot 26: forget a registered shape; the host no longer reads it.
    virtual void ReleaseGeometry(MeshHandle handle) = 0;
    // Slot 27: draw a registered shape with the current transform, camera,
    // states and the shape's materials. The result is passed on by the caller.
    virtual int DrawGeometry(MeshHandle handle) = 0;
    // Slot 28: set the world transform (read during the call).
    virtual void SetWorldTransform(const Matrix* world) = 0;
    // Slot 29: set the camera; may be null. The host reads the record in place
    // when it draws, so the owner keeps it alive while it is set.
    virtual void SetCamera(const CameraRecord* camera) = 0;

    virtual ~SystemHandler() = default;
};

}  // namespace fx
