// What CamPulse and CamNoise share: the reader they move the camera of, the
// host their report goes to, and fetching the camera at the start of a frame.
// Both must run after their CamReader within a frame to move this frame's camera.
#pragma once

#include "plugin/EffectBase.h"
#include "plugin/Reports.h"

namespace fx {

// The reader's record, or null. A missing reader is reported to `reporter`
// ("Donde esta la camara?" after an inverted question mark, Windows-1252); a
// reader without a camera (before its Init, after its Close) gives null silently.
CameraRecord* FetchCamera(Effect* reader, SystemHandler* reporter);

template <class E>
class CameraModifier : public TableEffect<E> {
public:
    void Prepare(SystemHandler*) override {}
    void Close(SystemHandler*) override {}

    SystemHandler* host = nullptr;  // where the report goes
    bool Debug = false;             // stored and reported, no other effect
    Effect* reader = nullptr;       // the CamReader whose camera moves

protected:
    CameraRecord* Camera(SystemHandler* renderHost) {
        return FetchCamera(reader, Reporter(host, renderHost));
    }
};

// Table rows of the shared keys.
template <class E>
constexpr ParameterBinding<E> kModifierHost{
    "SystemHandler", static_cast<SystemHandler* E::*>(&CameraModifier<E>::host), Access::WriteOnly};
template <class E>
constexpr ParameterBinding<E> kModifierDebug{"Debug", static_cast<bool E::*>(&CameraModifier<E>::Debug)};
template <class E>
constexpr ParameterBinding<E> kModifierReader{
    "CamReader", static_cast<Effect* E::*>(&CameraModifier<E>::reader), Access::WriteOnly};

}  // namespace fx
