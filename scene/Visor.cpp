#include "Visor.h"

#include "platform/KeyQuery.h"
#include "plugin/Reports.h"

namespace fx {
namespace {

constexpr ParameterBinding<Visor> kVisorParameters[] = {
    kTStart<Visor>,
    kTEnd<Visor>,
    kPriority<Visor>,
    {"SystemHandler", &Visor::systemHandler, Access::WriteOnly},
    {"Camera", &Visor::camera},
};

// Mirrors y, moves nothing.
constexpr Matrix kMirrorY{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, 0}}};

constexpr std::uint32_t kAmbientGrey = 0xFF505050u;

Material SimpleMaterial() {
    Material simple;
    simple.name = "Simple";
    for (float* color : {simple.color1, simple.color2})
        for (int i = 0; i < 4; ++i) color[i] = 1.0f;
    simple.layers.push_back({BlendMode::Normal, ColorSource::Diffuse, 0, 0});
    return simple;
}

}  // namespace

std::span<const ParameterBinding<Visor>> Visor::Parameters() { return kVisorParameters; }

Visor::Visor() = default;

// A host that destroys an instance without Close gets no call from here: it
// may already be gone.
Visor::~Visor() = default;

void Visor::Init(SystemHandler* host) {
    Release();  // a second Init starts over rather than leaking a registration
    const Material simple = SimpleMaterial();
    mesh_ = std::make_unique<Mesh>();
    mesh_->LoadFromFile("dat/cara.imh", host);
    sphere_ = std::make_unique<Sphere>();
    sphere_->SetRadius(50.0f);
    sphere_->SetSegments(25);
    sphere_->GetGeometry().AddMaterial(simple);
    progressive_ = std::make_unique<ProgressiveMesh>();
    progressive_->Build(sphere_->GetGeometry());
    handle_ = host->RegisterGeometry(progressive_.get());  // 0 (refused) is drawn as is
    registrationHost_ = host;
}

void Visor::Render(SystemHandler* host, float, float) {
    // The report goes to the "SystemHandler" host; to the Render host when none
    // was set, so it always has a receiver.
    if (camera == nullptr) Reporter(systemHandler, host)->Message(kNoCameraReport);
    host->SetWorldTransform(&kMirrorY);
    host->SetCamera(camera);
    host->SetRenderState(kStateBlend, 0);
    host->SetRenderState(kStateDepthBuffer, 1);
    host->SetRenderState(kStateTextureFilter, 0);
    host->SetRenderState(kStateAmbient, kAmbientGrey);
    host->SetRenderState(kStateCulling, 0);
    host->SetRenderState(kStateSuppliedNormals, 0);
    if (DebugKeyActive(kKeyZ) && progressive_ != nullptr) progressive_->CollapseStep();
    if (DebugKeyActive(kKeyX) && progressive_ != nullptr) progressive_->SplitStep();
    host->BeginDraw();
    host->DrawGeometry(handle_);
    host->EndDraw();
}

void Visor::Close(SystemHandler*) { Release(); }

void Visor::Release() {
    mesh_.reset();
    if (handle_ != 0 && registrationHost_ != nullptr) registrationHost_->ReleaseGeometry(handle_);
    handle_ = 0;
    registrationHost_ = nullptr;
    progressive_.reset();
    sphere_.reset();
}

}  // namespace fx
