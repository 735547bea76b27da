#include "EffectCatalog.h"

#include <cstring>
#include <nlohmann/json.hpp>

#include "Animatable.h"
#include "Text.h"
#include "Timeline.h"

namespace fxhost {
namespace {

// Descriptor text is NUL-terminated within its field; a module that fills the
// whole field gets it cut at the field's end, never read past it.
std::string FieldText(const char* field, std::size_t capacity) {
    return std::string(field, strnlen(field, capacity));
}

// What each parameter of `effect` reads back as on a new instance (through
// GetParameter, before any SetParameter or Init); empty for a link to another
// instance and when the instance does not answer.
struct Fresh {
    std::vector<std::string> values;  // Windows-1252, one per parameter
    std::vector<bool> links;
};

Fresh FreshValues(const EffectInfo& effect) {
    Fresh fresh;
    fx::Effect* instance = effect.factory != nullptr ? effect.factory() : nullptr;
    for (const auto& parameter : effect.parameters) {
        const bool link = IsObjectParameter(parameter.name) || parameter.name == "Camera";
        fx::ParameterValue value;
        if (instance != nullptr && !link) instance->GetParameter(parameter.name.c_str(), &value);
        fresh.values.push_back(value.text);
        fresh.links.push_back(link);
    }
    delete instance;
    return fresh;
}

}  // namespace

bool EffectInfo::HasParameter(const std::string& key) const {
    for (const auto& parameter : parameters)
        if (parameter.name == key) return true;
    return false;
}

EffectCatalog::EffectCatalog(CountFunction count, GetFunction get) {
    const std::int32_t total = count();
    for (std::int32_t index = 0; index < total; ++index) {
        fx::EffectDescriptor descriptor{};
        get(index, &descriptor);
        EffectInfo info;
        info.name = FieldText(descriptor.name, sizeof descriptor.name);
        info.factory = descriptor.factory;
        for (std::uint32_t i = 0; descriptor.parameters != nullptr && i < descriptor.parameterCount;
             ++i) {
            const fx::ParameterDescriptor& parameter = descriptor.parameters[i];
            info.parameters.push_back(
                {FieldText(parameter.name, sizeof parameter.name),
                 FieldText(parameter.description, sizeof parameter.description)});
        }
        effects_.push_back(std::move(info));
    }
}

const EffectInfo* EffectCatalog::Find(const std::string& name) const {
    for (const auto& effect : effects_)
        if (effect.name == name) return &effect;
    return nullptr;
}

std::string CatalogJson(const EffectCatalog& catalog) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    int index = 0;
    for (const auto& effect : catalog.Effects()) {
        nlohmann::ordered_json parameters = nlohmann::ordered_json::array();
        const Fresh fresh = FreshValues(effect);
        // Descriptor text is Windows-1252; JSON wants UTF-8.
        for (std::size_t i = 0; i < effect.parameters.size(); ++i) {
            const ParameterInfo& parameter = effect.parameters[i];
            parameters.push_back({{"name", Cp1252ToUtf8(parameter.name)},
                                  {"description", Cp1252ToUtf8(parameter.description)},
                                  {"animatable", WhyNotAnimatable(effect.name, parameter.name).empty()},
                                  {"link", fresh.links[i]},
                                  {"default", fresh.links[i] ? nlohmann::ordered_json(nullptr)
                                                             : nlohmann::ordered_json(Cp1252ToUtf8(fresh.values[i]))}});
        }
        list.push_back({{"index", index++},
                        {"name", Cp1252ToUtf8(effect.name)},
                        {"instances", effect.factory != nullptr},
                        {"parameters", std::move(parameters)}});
    }
    return list.dump(2) + "\n";
}

std::string CatalogText(const EffectCatalog& catalog) {
    std::string text;
    int index = 0;
    for (const auto& effect : catalog.Effects()) {
        text += Printf("%d %s (%zu parameters)%s\n", index++, effect.name.c_str(),
                       effect.parameters.size(),
                       effect.factory != nullptr ? "" : " [no instances in this build]");
        const Fresh fresh = FreshValues(effect);
        for (std::size_t i = 0; i < effect.parameters.size(); ++i) {
            const ParameterInfo& parameter = effect.parameters[i];
            const std::string value = fresh.links[i] ? "link" : "\"" + fresh.values[i] + "\"";
            text += Printf("    %-14s %-6s %-13s %s\n", parameter.name.c_str(),
                           WhyNotAnimatable(effect.name, parameter.name).empty() ? "track" : "", value.c_str(),
                           parameter.description.c_str());
        }
    }
    text += "(track: a [[track]] of the timeline may animate the parameter; \"...\": what a new instance\n"
            " reads back; link: names other instances of the timeline)\n";
    return Cp1252ToUtf8(text);
}

}  // namespace fxhost
