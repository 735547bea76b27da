// Owns a camera. Init creates the CameraRecord and, given a "File", loads a
// camera path. Every Render first hands the record to each registered client
// (their "Camera" parameter), then samples the path at the current time or,
// without a path, lets the debug keys fly the camera. Other effects ask for the
// record with GetParameter("Camera").
//
// States: Created (no record) -> Init -> Flying (record, no path) or Playing
// (record and path) -> Close -> Closed (no record; clients got a null camera).
#pragma once

#include "CameraFile.h"
#include "plugin/EffectBase.h"

namespace fx {

class CamReader final : public TableEffect<CamReader> {
public:
    static std::span<const ParameterBinding<CamReader>> Parameters();

    CamReader() = default;
    CamReader(const CamReader&) = delete;
    CamReader& operator=(const CamReader&) = delete;
    ~CamReader() override;

    const char* GetName() override { return "CamReader"; }
    // Reads the display size from `host`; load failures are reported to the
    // "SystemHandler" host (to `host` when none was given).
    void Init(SystemHandler* host) override;
    void Prepare(SystemHandler*) override {}
    // Only `time` is used: the path plays by time - TStart.
    void Render(SystemHandler* host, float time, float phase) override;
    void Close(SystemHandler* host) override;

    bool Debug = false;       // stored and reported; the keys ignore it
    float Fov = 90;           // degrees, copied into the record at Init
    float NearPlane = 1;      // copied into the record at Init
    float FarPlane = 4000;    // copied into the record at Init
    float Hz = 25;            // samples per second of the camera file
    TextField File{};         // camera file, read at Init; empty for none
    SystemHandler* host = nullptr;      // where failures are reported
    CameraRecord* camera = nullptr;     // owned from Init to Close; address fixed meanwhile
    ObjectList clients;                 // served in order; null entries skipped
    CameraPath path;                    // loaded exactly when path.Loaded()

private:
    void ServeClients(CameraRecord* record);
};

}  // namespace fx
