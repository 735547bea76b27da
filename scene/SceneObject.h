// A placeable, drawable object of the scene: a placement matrix and an owned
// Geometry that it registers with the host and draws through the host.
#pragma once

#include <cstdint>

#include "plugin/CameraRecord.h"
#include "plugin/Engine.h"
#include "plugin/SystemHandler.h"
#include "scene/Geometry.h"

namespace fx {

class SceneObject {
public:
    SceneObject() = default;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // Slot 0: copies twelve floats (the layout of Matrix) into the placement.
    virtual void SetMatrix(const float* values);
    // Slot 1: the placement, in place.
    virtual Matrix* GetMatrix();
    // Slot 2: stores `host` (every time) for Draw and the destructor. When not yet
    // registered, registers the geometry with the host (slot 25) and returns its
    // handle, 0 when the host refused (the object stays unregistered). When
    // already registered, returns the handle again and calls nothing.
    virtual MeshHandle Register(SystemHandler* host);
    // Slot 3: draws through the host with `camera` (may be null); returns what
    // the host's draw returned. Call only on a registered object.
    virtual int Draw(const CameraRecord* camera) = 0;

    // Releases the registration (slot 26) when there is one; the host then no
    // longer reads the geometry.
    virtual ~SceneObject();

    const Matrix& Placement() const { return matrix_; }
    Geometry& GetGeometry() { return geometry_; }
    const Geometry& GetGeometry() const { return geometry_; }
    MeshHandle Handle() const { return handle_; }
    bool Registered() const { return registered_; }

protected:
    SystemHandler* host_ = nullptr;
    Matrix matrix_ = kIdentityMatrix;
    Geometry geometry_;
    MeshHandle handle_ = 0;
    bool registered_ = false;
};

}  // namespace fx
