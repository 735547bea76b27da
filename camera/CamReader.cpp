#include "CamReader.h"

#include <new>

#include "CameraPath.h"
#include "platform/KeyQuery.h"
#include "plugin/Reports.h"

namespace fx {
namespace {

constexpr ParameterBinding<CamReader> kCamReaderParameters[] = {
    kTStart<CamReader>,
    kTEnd<CamReader>,
    kPriority<CamReader>,
    {"SystemHandler", &CamReader::host, Access::WriteOnly},
    {"Debug", &CamReader::Debug},
    {"Fov", &CamReader::Fov},
    {"NearPlane", &CamReader::NearPlane},
    {"FarPlane", &CamReader::FarPlane},
    {"Hz", &CamReader::Hz},
    {"File", &CamReader::File},
    {"Client", &CamReader::clients, Access::WriteOnly},
    {"Camera", &CamReader::camera, Access::ReadOnly},
};

enum class Motion { Move, TurnX, TurnY };

// The flying keys, in the order they are examined. Moves are along the
// camera's z axis; turns are in radians.
struct FlyingKey {
    int virtualKey;
    Motion motion;
    float amount;
};

constexpr FlyingKey kFlyingKeys[] = {
    {kKeyUp, Motion::Move, -10},
    {kKeyQ, Motion::Move, -1},
    {kKeyA, Motion::Move, -0.1f},
    {kKeyDown, Motion::Move, 10},
    {kKeyLeft, Motion::TurnY, -0.01f},
    {kKeyRight, Motion::TurnY, 0.01f},
    {kKeyPageUp, Motion::TurnX, -0.01f},
    {kKeyPageDown, Motion::TurnX, 0.01f},
};

// One step per key held this frame.
void Fly(Matrix& matrix) {
    for (const FlyingKey& key : kFlyingKeys) {
        if (!DebugKeyActive(key.virtualKey)) continue;
        switch (key.motion) {
            case Motion::Move: VorlamMatrixTranslate(&matrix, 0, 0, key.amount); break;
            case Motion::TurnX: VorlamMatrixRotateX(&matrix, key.amount); break;
            case Motion::TurnY: VorlamMatrixRotateY(&matrix, key.amount); break;
        }
    }
}

}  // namespace

std::span<const ParameterBinding<CamReader>> CamReader::Parameters() { return kCamReaderParameters; }

CamReader::~CamReader() { delete camera; }

void CamReader::Init(SystemHandler* initHost) {
    DisplayInfo display{};
    initHost->QueryDisplay(&display, 0);
    // A second Init reuses the record, so clients never hold a freed address.
    if (camera == nullptr) camera = new (std::nothrow) CameraRecord;
    if (camera != nullptr) {
        *camera = {kIdentityMatrix, 90, 1, 200, static_cast<float>(display.width),
                   static_cast<float>(display.height)};
        camera->fov = Fov;
        camera->nearPlane = NearPlane;
        camera->farPlane = FarPlane;
    }

    path.Clear();
    if (File[0] == '\0') return;
    SystemHandler* reporter = Reporter(host, initHost);
    switch (LoadCameraFile(File.data(), path)) {
        case CameraLoad::Loaded: break;
        case CameraLoad::Refused: reporter->Message("Can't load %s", File.data()); break;
        case CameraLoad::NoMemory: reporter->Message("Can't allocate memory for camera frames"); break;
    }
}

void CamReader::Render(SystemHandler*, float time, float) {
    ServeClients(camera);
    if (camera == nullptr) return;
    if (path.Loaded())
        SampleCameraPath(path, TStart, Hz, time, *camera);
    else
        Fly(camera->matrix);
}

void CamReader::Close(SystemHandler*) {
    delete camera;
    camera = nullptr;
    path.Clear();
    ServeClients(nullptr);
}

void CamReader::ServeClients(CameraRecord* record) {
    // By index over the entries present now: a client may add clients while
    // it is served; they are served from the next frame.
    const std::size_t count = clients.size();
    for (std::size_t i = 0; i < count; ++i)
        if (Effect* client = clients[i]) client->SetParameter("Camera", ParameterValue{{}, record});
}

}  // namespace fx
