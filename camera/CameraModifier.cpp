/*
 * Fetches a reader's camera record through its "Camera" parameter; a missing reader is reported,
 * giving null.
 */
#include "CameraModifier.h"

namespace fx {

CameraRecord* FetchCamera(Effect* reader, SystemHandler* reporter) {
    if (reader == nullptr) {
        reporter->Message(kNoCameraReport);
        return nullptr;
    }
    ParameterValue answer;
    reader->GetParameter("Camera", &answer);
    return static_cast<CameraRecord*>(answer.object);
}

}  // namespace fx
