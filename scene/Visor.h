// The viewer: a generated sphere, prepared as a progressive mesh, drawn through
// the camera that a CamReader pushes into the "Camera" parameter. The debug
// keys Z and X lower and raise the level of detail one edge collapse per drawn
// frame. Init also loads "dat/cara.imh" (relative to the host's working
// directory) into a mesh that is kept until Close and never drawn.
#pragma once

#include <memory>

#include "meshfile/ProgressiveMesh.h"
#include "plugin/EffectBase.h"
#include "scene/Mesh.h"
#include "scene/Sphere.h"

namespace fx {

class Visor final : public TableEffect<Visor> {
public:
    static std::span<const ParameterBinding<Visor>> Parameters();

    Visor();
    ~Visor() override;

    const char* GetName() override { return "Visor"; }
    // Builds the sphere (radius 50, 25 segments) with the "Simple" material, its
    // progressive mesh, and registers that with `host` (slot 25).
    void Init(SystemHandler* host) override;
    void Prepare(SystemHandler*) override {}
    // Reports a missing camera, sets the mirrored world transform, the camera and
    // six render states, applies the debug keys, then draws.
    void Render(SystemHandler* host, float time, float phase) override;
    // Frees the mesh, releases the registration with the host that Init used and
    // frees the progressive mesh and the sphere, so no host keeps a pointer to
    // freed geometry. The argument is not used.
    void Close(SystemHandler* host) override;

    // The shape being drawn; null before Init and after Close.
    const ProgressiveMesh* Progressive() const { return progressive_.get(); }
    MeshHandle Handle() const { return handle_; }

    CameraRecord* camera = nullptr;        // owned by the CamReader that sends it
    SystemHandler* systemHandler = nullptr;  // receives the missing-camera report

private:
    void Release();

    std::unique_ptr<Mesh> mesh_;
    std::unique_ptr<Sphere> sphere_;
    std::unique_ptr<ProgressiveMesh> progressive_;
    MeshHandle handle_ = 0;
    SystemHandler* registrationHost_ = nullptr;  // the Init host that holds handle_
};

}  // namespace fx
