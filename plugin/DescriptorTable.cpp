// The exported entry points and the fixed table of effects the host sees. The
// table is the host-visible contract, quirks included: CamReader lists "File"
// twice, FarPlane is described "Near Plane", and effect 1 is listed as
// "TextWrite" although its instances call themselves "TextOut".
#include <cstring>
#include <new>

#include "EffectDescriptor.h"
#include "camera/CamNoise.h"
#include "camera/CamPulse.h"
#include "camera/CamReader.h"
#include "effects/Blur.h"
#include "effects/Clear.h"
#include "effects/TextWrite.h"
#include "scene/Visor.h"

namespace fx {
namespace {

struct ParameterText {
    const char* name;
    const char* description;
};

struct EffectRow {
    const char* name;
    EffectFactory factory;
    std::initializer_list<ParameterText> parameters;
};

template <class E>
Effect* Create() {
    return new (std::nothrow) E();
}

#define FX_COMMON_PARAMETERS {"TStart", "TStart"}, {"TEnd", "TEnd"}, {"Priority", "Priority"}

const EffectRow kEffects[] = {
    {"Clear", &Create<Clear>,
     {FX_COMMON_PARAMETERS, {"Screen", "Clear Screen"}, {"ZBuffer", "Clear ZBuffer"},
      {"Red", "Red Color"}, {"Green", "Green Color"}, {"Blue", "Blue Color"}}},
    {"TextWrite", &Create<TextWrite>,
     {FX_COMMON_PARAMETERS, {"Text", "Text"}, {"X", "X Position"}, {"Y", "Y Position"}}},
    {"Visor", &Create<Visor>, {FX_COMMON_PARAMETERS, {"Camera", "Camera pointer"}}},
    {"CamReader", &Create<CamReader>,
     {FX_COMMON_PARAMETERS, {"File", "Cam File"}, {"Debug", "Debug"},
      {"Client", "Users of the camera"}, {"Fov", "Fov of camera"},
      {"NearPlane", "Clipping near plane"}, {"FarPlane", "Near Plane"}, {"File", "Cam File"},
      {"Hz", "Frames / seg"}}},
    {"Blur", &Create<Blur>,
     {FX_COMMON_PARAMETERS, {"XRes", "XResolution of texture"},
      {"YRes", "YResolution of texture"}, {"Alpha", "Alpha of the blur"},
      {"Zoom", "Zoom of blur"}}},
    {"CamPulse", &Create<CamPulse>,
     {FX_COMMON_PARAMETERS, {"CamReader", "Camera to pulse"}, {"X", "X coord. of Pulse"},
      {"Y", "Y coord. of Pulse"}, {"Z", "Z coord. of Pulse"}}},
    {"CamNoise", &Create<CamNoise>,
     {FX_COMMON_PARAMETERS, {"CamReader", "Camera to pulse"}, {"Amp", "Amplitude of noise"},
      {"TIn", "Fadein time"}, {"TOut", "Fadeout time"}}},
};

#undef FX_COMMON_PARAMETERS

constexpr std::int32_t kEffectCount = static_cast<std::int32_t>(std::size(kEffects));

// Copies NUL-terminated text into a fixed field; every text of the table fits.
template <std::size_t N>
void CopyField(char (&field)[N], const char* text) {
    const std::size_t length = std::strlen(text);
    std::memcpy(field, text, length < N ? length + 1 : N);
}

}  // namespace
}  // namespace fx

extern "C" FX_EXPORT std::int32_t GetNumberOfEffects() { return fx::kEffectCount; }

extern "C" FX_EXPORT void GetEffect(std::int32_t index, fx::EffectDescriptor* descriptor) {
    using namespace fx;
    if (index < 0 || index >= kEffectCount || descriptor == nullptr) return;
    const EffectRow& row = kEffects[index];
    CopyField(descriptor->name, row.name);
    descriptor->factory = row.factory;
    const auto count = static_cast<std::uint32_t>(row.parameters.size());
    // Value-initialised, so the bytes behind each terminator are zero.
    auto* table = new (std::nothrow) ParameterDescriptor[count]();
    descriptor->parameters = table;
    descriptor->parameterCount = table != nullptr ? count : 0;
    if (table == nullptr) return;
    for (const ParameterText& parameter : row.parameters) {
        CopyField(table->name, parameter.name);
        CopyField(table->description, parameter.description);
        ++table;
    }
}
