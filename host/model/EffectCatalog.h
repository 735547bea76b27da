// What a module offers, as the host reads it through the two entry points:
// every effect's descriptor name, parameters and factory, in table order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/EffectDescriptor.h"

namespace fxhost {

struct ParameterInfo {
    std::string name;         // Windows-1252, as the descriptor gives it
    std::string description;  // Windows-1252
    std::string readBack;     // what a new instance answers (GetParameter); empty when it answers nothing
};

struct EffectInfo {
    std::string name;
    std::vector<ParameterInfo> parameters;
    fx::EffectFactory factory = nullptr;  // null: the module offers no instances of it

    bool HasParameter(const std::string& key) const;
};

using CountFunction = fx::GetNumberOfEffectsFunction;
using GetFunction = fx::GetEffectFunction;

class EffectCatalog {
public:
    EffectCatalog() = default;
    // Reads the descriptor of every index from 0 to count() - 1, and what a
    // new instance of each reads back for every parameter (one instance made
    // and destroyed per effect). The module's parameter tables are never
    // freed: the contract gives hosts no way to.
    EffectCatalog(CountFunction count, GetFunction get);

    // Appends an effect that does not come from a module (tests, built-in effects).
    void Add(EffectInfo effect) { effects_.push_back(std::move(effect)); }

    const std::vector<EffectInfo>& Effects() const { return effects_; }
    // The effect with descriptor name `name`, or null.
    const EffectInfo* Find(const std::string& name) const;

private:
    std::vector<EffectInfo> effects_;
};

// The catalog as JSON: [{"index", "name", "instances", "parameters": [{"name",
// "description", "animatable", "link", "default"}]}]; animatable: a track may
// drive it; link: it names other instances (default null).
std::string CatalogJson(const EffectCatalog& catalog);
// The catalog as text, one effect per line and its parameters indented.
std::string CatalogText(const EffectCatalog& catalog);

}  // namespace fxhost
