#include "CameraModifier.h"

namespace fx {

CameraRecord* FetchCamera(Effect* reader, SystemHandler* reporter) {
    if (reader == nullptr) {
        // Windows-1252: the first byte is the inverted question mark.
        reporter->Message("\xBF" "Donde esta la camara?");
        return nullptr;
    }
    ParameterValue answer;
    reader->GetParameter("Camera", &answer);
    return static_cast<CameraRecord*>(answer.object);
}

}  // namespace fx
