// Compiled, never run, by the Windows checks (scripts/test-windows.sh): a host
// that includes <windows.h> first still gets the contract under its own names,
// implements SystemHandler::DrawText under that name, and the key constants
// are the system's virtual-key codes.
#include <windows.h>

#include "plugin/EffectDescriptor.h"
#include "plugin/KeyCodes.h"

// Slot 11 must be called DrawText in every file of a host, with or without
// <windows.h>: a host whose DrawText is defined in a file without it and whose
// class is used in one with it would otherwise fail to link (DrawTextA).
#ifdef DrawText
#  error "the contract headers leave the DrawText macro of <windows.h> defined"
#endif

namespace {

class Host final : public fx::SystemHandler {
public:
    void Message(const char*, ...) override {}
    void QueryDisplay(fx::DisplayInfo*, int) override {}
    void BeginDraw() override {}
    int EndDraw() override { return 0; }
    void CopyPictureToTexture(int, fx::TextureHandle, int, int, int, int, int, int, int, int) override {}
    void ClearBuffers(std::uint32_t, int, int, int, int) override {}
    void DrawText(int, int, std::uint32_t, const char*, ...) override {}
    void SetRenderState(std::uint32_t, std::uint32_t) override {}
    fx::TextureHandle LoadTexture(const char*, int, int, int) override { return 0; }
    void FreeTexture(fx::TextureHandle) override {}
    void DrawPolygon(const fx::ScreenVertex*, int) override {}
    fx::MeshHandle RegisterGeometry(fx::GeometryInterface*) override { return 0; }
    void ReleaseGeometry(fx::MeshHandle) override {}
    int DrawGeometry(fx::MeshHandle) override { return 0; }
    void SetWorldTransform(const fx::Matrix*) override {}
    void SetCamera(const fx::CameraRecord*) override {}
};

[[maybe_unused]] void WriteThroughTheContract(fx::SystemHandler& host, HDC dc, RECT* box) {
    host.DrawText(0, 0, 0xFFFFFF, "%s", "slot 11");
    DrawTextA(dc, "the Windows function", -1, box, 0);  // still there under its own name
}

[[maybe_unused]] const Host kHost;

static_assert(fx::kKeyUp == VK_UP && fx::kKeyDown == VK_DOWN && fx::kKeyLeft == VK_LEFT &&
              fx::kKeyRight == VK_RIGHT);
static_assert(fx::kKeyPageUp == VK_PRIOR && fx::kKeyPageDown == VK_NEXT);
static_assert(fx::kKeySpace == VK_SPACE && fx::kKeyEnter == VK_RETURN && fx::kKeyEscape == VK_ESCAPE);
static_assert(fx::kKeyZ == 'Z' && fx::kKeyX == 'X' && fx::kKeyQ == 'Q' && fx::kKeyA == 'A');
static_assert(fx::LetterOrDigitKey('z') == 'Z' && fx::LetterOrDigitKey('7') == '7' &&
              fx::LetterOrDigitKey('-') == 0);

}  // namespace
