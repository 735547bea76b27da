// A minimal host for the effects module, written as a walk-through.
// It loads the module, lists its effects, runs a CamReader -> Visor pair and a
// Clear + TextWrite + Blur chain for a few frames with a SystemHandler that
// prints what the effects ask of it, reads the registered shape back, presses
// Z to lower the sphere's detail, then closes and destroys everything in order.
// The rules it follows are written down in docs/hosting.md.
//
// Usage: minimal-host [MODULE]   (default: the installed module). The effects
// read their files relative to the working directory: run it from PREFIX/share/fx
// (or the repository), which holds dat/cara.imh with the textures it names and
// demo/orbit.cam. Elsewhere the reader reports "Can't load demo/orbit.cam" and
// flies its camera with the keys instead.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <fx/EffectDescriptor.h>  // entry points, Effect, SystemHandler, Geometry
#include <fx/KeyCodes.h>          // kKeyZ and the other virtual-key codes

namespace {

// 1. The host object. The module calls only the slots declared pure virtual;
// every pointer it hands over is read during the call, except the shape of
// RegisterGeometry and the camera record of SetCamera (see docs/hosting.md).
class PrintingHost final : public fx::SystemHandler {
public:
    unsigned facesSeen = 0;  // of the registered shape, when last read
    std::set<fx::TextureHandle> textures;  // loaded and not yet freed

    void Message(const char* format, ...) override {  // Windows-1252 text
        std::va_list args;
        va_start(args, format);
        std::printf("  message: ");
        std::vprintf(format, args);
        std::printf("\n");
        va_end(args);
    }
    void QueryDisplay(fx::DisplayInfo* info, int) override {
        *info = {};  // 320 x 240 pixels, 8 bits a channel at shifts 16, 8, 0
        info->width = 320;
        info->height = 240;
        info->redBits = info->greenBits = info->blueBits = 8;
        info->redShift = 16;
        info->greenShift = 8;
    }
    void BeginDraw() override {}
    int EndDraw() override { return 0; }
    void CopyPictureToTexture(int, fx::TextureHandle texture, int, int, int, int, int, int, int,
                              int) override {
        std::printf("  copy picture to texture %u\n", texture);
    }
    void ClearBuffers(std::uint32_t flags, int, int, int, int) override {
        std::printf("  clear %s%s\n", flags & fx::kClearColor ? "colour " : "",
                    flags & fx::kClearDepth ? "depth" : "");
    }
    // A format and its arguments, like printf; TextWrite passes "%s" and its text.
    void DrawText(int x, int y, std::uint32_t color, const char* format, ...) override {
        std::va_list args;
        va_start(args, format);
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        std::printf("  text at (%d, %d), colour %06X: %s\n", x, y, color, text);
    }
    void SetRenderState(std::uint32_t, std::uint32_t) override {}
    // A file name, or null for an empty texture of width x height (Blur's).
    fx::TextureHandle LoadTexture(const char* file, int width, int height, int) override {
        const fx::TextureHandle handle = nextHandle_++;  // 0 would mean "failed"
        textures.insert(handle);
        if (file != nullptr) std::printf("  texture %u: %s\n", handle, file);
        else std::printf("  texture %u: empty, %d x %d\n", handle, width, height);
        return handle;
    }
    void FreeTexture(fx::TextureHandle texture) override { textures.erase(texture); }
    void DrawPolygon(const fx::ScreenVertex*, int count) override {
        std::printf("  polygon of %d vertices\n", count);
    }
    fx::MeshHandle RegisterGeometry(fx::GeometryInterface* geometry) override {
        shape_ = geometry;  // read in place until ReleaseGeometry
        return 1;
    }
    void ReleaseGeometry(fx::MeshHandle) override { shape_ = nullptr; }
    // 2. Reading a shape: when its face list changed, read every face and check
    // its corners against the vertex count, then clear the flags.
    int DrawGeometry(fx::MeshHandle) override {
        if (shape_ == nullptr || !shape_->FacesChanged()) return 0;
        const std::uint32_t vertices = shape_->VertexCount();
        facesSeen = shape_->FaceCount();
        for (std::uint32_t i = 0; i < facesSeen; ++i) {
            const fx::Face* face = shape_->GetFace(i);
            if (face->a >= vertices || face->b >= vertices || face->c >= vertices)
                std::printf("  face %u names a missing vertex\n", i);
        }
        std::printf("  shape read: %u vertices, %u faces\n", vertices, facesSeen);
        shape_->SetVerticesChanged(false);
        shape_->SetFacesChanged(false);
        return 0;
    }
    void SetWorldTransform(const fx::Matrix*) override {}
    void SetCamera(const fx::CameraRecord*) override {}

private:
    fx::GeometryInterface* shape_ = nullptr;
    fx::TextureHandle nextHandle_ = 1;
};

// 3. One instance on the host's time line, with the parameters it is given.
struct Instance {
    fx::Effect* effect;
    float start, end;
};

void Set(fx::Effect* effect, const char* key, const char* text, void* object = nullptr) {
    effect->SetParameter(key, fx::ParameterValue{text, object});  // the effect copies it
}

}  // namespace

int main(int argc, char** argv) {
    // 4. Load the module and find its two entry points by name.
    const char* path = argc > 1 ? argv[1] : FX_MODULE_PATH;
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return std::printf("cannot load %s: %s\n", path, dlerror()), 1;
    auto count = reinterpret_cast<fx::GetNumberOfEffectsFunction>(
        dlsym(module, fx::kGetNumberOfEffectsName));
    auto get = reinterpret_cast<fx::GetEffectFunction>(dlsym(module, fx::kGetEffectName));
    if (count == nullptr || get == nullptr) return std::printf("%s is no effects module\n", path), 1;

    // 5. The descriptor table. Each GetEffect call allocates a parameter table
    // that the module never frees (hence the LeakSanitizer suppression).
    std::vector<fx::EffectDescriptor> effects(static_cast<std::size_t>(count()));
    for (std::int32_t i = 0; i < count(); ++i) {
        fx::EffectDescriptor& d = effects[static_cast<std::size_t>(i)];
        get(i, &d);
        std::printf("%d %s:", i, d.name);
        for (std::uint32_t p = 0; p < d.parameterCount; ++p) std::printf(" %s", d.parameters[p].name);
        std::printf("\n");
    }
    auto create = [&](const std::string& name) -> fx::Effect* {
        for (const fx::EffectDescriptor& d : effects)
            if (name == d.name) return d.factory();
        return nullptr;
    };

    // 6. Create and set up, in the order the effects will run in each frame.
    PrintingHost host;
    fx::Effect* clear = create("Clear");
    fx::Effect* reader = create("CamReader");
    fx::Effect* visor = create("Visor");
    fx::Effect* text = create("TextWrite");
    fx::Effect* blur = create("Blur");
    if (!clear || !reader || !visor || !text || !blur) return std::printf("effect missing\n"), 1;
    const std::vector<Instance> run = {{clear, 0, 1}, {reader, 0, 1}, {visor, 0, 1},
                                       {text, 0, 1},  {blur, 0, 1}};
    for (const Instance& instance : run) {
        Set(instance.effect, "SystemHandler", "", &host);  // for the effects' reports
        Set(instance.effect, "TStart", std::to_string(instance.start).c_str());
        Set(instance.effect, "TEnd", std::to_string(instance.end).c_str());
        Set(instance.effect, "Priority", "0");
    }
    Set(clear, "Screen", "true");
    Set(clear, "ZBuffer", "true");
    Set(clear, "Blue", "0.5");
    Set(reader, "Client", "", visor);
    Set(reader, "File", "demo/orbit.cam");  // empty: the camera is flown by the keys
    Set(text, "Text", "Hello from a host");
    Set(text, "X", "0.25");
    Set(text, "Y", "0.5");

    // 7. Init all, Prepare all, then frames at 10 fps. Z is held for frames 2
    // to 4: the viewer collapses one edge (two faces) per frame.
    for (const Instance& i : run) i.effect->Init(&host);
    for (const Instance& i : run) i.effect->Prepare(&host);
    unsigned facesBefore = 0;
    for (int frame = 0; frame < 6; ++frame) {
        const float time = frame / 10.0f;
        VorlamSetKeyState(fx::kKeyZ, frame >= 2 && frame <= 4);
        std::printf("frame %d, t = %.1f s\n", frame, time);
        for (const Instance& i : run)
            if (time >= i.start && time < i.end)
                i.effect->Render(&host, time, (time - i.start) / (i.end - i.start));
        if (frame == 1) facesBefore = host.facesSeen;
    }
    VorlamSetKeyState(fx::kKeyZ, 0);
    std::printf("Z held 3 frames: %u faces -> %u\n", facesBefore, host.facesSeen);

    // 8. Close in reverse order (the CamReader still tells the Visor), then
    // destroy in reverse order through the virtual destructor.
    for (auto i = run.rbegin(); i != run.rend(); ++i) i->effect->Close(&host);
    for (auto i = run.rbegin(); i != run.rend(); ++i) delete i->effect;

    // 9. Textures the effects loaded and never freed (the viewer's mesh) are
    // the host's to free when its run ends.
    std::printf("freeing %zu texture(s) the effects left\n", host.textures.size());
    while (!host.textures.empty()) host.FreeTexture(*host.textures.begin());
    // The module stays loaded: its parameter tables live as long as it does.
    return host.facesSeen + 6 == facesBefore ? 0 : 1;
}
