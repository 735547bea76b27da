#include "Animatable.h"

#include <string_view>

#include "Timeline.h"

namespace fxhost {
namespace {

// Parameters the module's effects read only at Init: changing them later has
// no effect until another Init.
struct InitOnly {
    std::string_view effect;
    std::string_view key;
};
constexpr InitOnly kInitOnly[] = {
    {"Blur", "XRes"},          {"Blur", "YRes"},             // the texture's size
    {"CamReader", "File"},     {"CamReader", "Fov"},         // the path and the record
    {"CamReader", "NearPlane"}, {"CamReader", "FarPlane"},
};

}  // namespace

std::string WhyNotAnimatable(const std::string& effect, const std::string& key) {
    if (IsPlacementKey(key))
        return key + " cannot be animated: the run's order and intervals are fixed at start";
    if (IsObjectParameter(key) || key == "Camera" || key == "SystemHandler")
        return key + " is an object parameter and cannot be animated";
    if (ReadOnlyAtInit(effect, key)) return effect + " reads " + key + " only at Init: it cannot be animated";
    return {};
}

bool ReadOnlyAtInit(const std::string& effect, const std::string& key) {
    for (const auto& entry : kInitOnly)
        if (entry.effect == effect && entry.key == key) return true;
    return false;
}

}  // namespace fxhost
