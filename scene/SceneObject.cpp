/*
 * Stores the placement and ties the owned geometry to a host: Register keeps the handle,
 * subclasses draw with it, and the destructor releases it.
 */
#include "SceneObject.h"

#include <cstring>

namespace fx {

void SceneObject::SetMatrix(const float* values) { std::memcpy(&matrix_, values, sizeof matrix_); }

Matrix* SceneObject::GetMatrix() { return &matrix_; }

MeshHandle SceneObject::Register(SystemHandler* host) {
    host_ = host;
    if (registered_) return handle_;
    handle_ = host_->RegisterGeometry(&geometry_);
    registered_ = handle_ != 0;
    return handle_;
}

SceneObject::~SceneObject() {
    if (registered_ && host_ != nullptr) host_->ReleaseGeometry(handle_);
}

}  // namespace fx
