/*
 * Builds an in-memory list of the module's effects from two supplied functions: one gives the
 * count, the other fills one descriptor per index. For each effect it copies the name and factory.
 * When a factory exists, it makes one throwaway instance to read back every parameter's default
 * text. CatalogJson and CatalogText render the list, converting Windows-1252 text to UTF-8. Each
 * parameter is marked as animatable or not, and as a link or a value with its default.
 */
#include "EffectCatalog.h"

#include <cstring>
#include <nlohmann/json.hpp>

#include "ParameterRules.h"
#include "Text.h"

namespace fxhost {
namespace {

// Descriptor text is NUL-terminated within its field; a module that fills the
// whole field gets it cut at the field's end, never read past it.
std::string FieldText(const char* field, std::size_t capacity) {
    // strnlen stops at capacity, so a field without a NUL yields exactly capacity characters.
    return std::string(field, strnlen(field, capacity));
}

// A parameter that names other instances, or that only a CamReader sets: it
// has no text default.
bool IsLink(const EffectInfo& effect, const ParameterInfo& parameter) {
    // The parameter's rule role decides it: any role that does not take text counts as a link.
    return !TakesText(RuleOf(effect, Cp1252ToUtf8(parameter.name)).role);
}

}  // namespace

bool EffectInfo::HasParameter(const std::string& key) const {
    for (const auto& parameter : parameters)
        if (parameter.name == key) return true;
    return false;
}

EffectCatalog::EffectCatalog(CountFunction count, GetFunction get) {
    // count is called once, then get for each index 0 to total − 1; a total of 0 or less leaves
    // the catalog empty.
    const std::int32_t total = count();
    for (std::int32_t index = 0; index < total; ++index) {
        // Value-initialized, so fields the getter leaves unset read as zero or null; a null
        // parameters pointer stops the inner loop.
        fx::EffectDescriptor descriptor{};
        get(index, &descriptor);
        EffectInfo info;
        info.name = FieldText(descriptor.name, sizeof descriptor.name);
        info.factory = descriptor.factory;
        // One instance per effect, made only to read defaults and deleted after its parameters are
        // read. Without a factory no GetParameter call is made, and readBack is the text of an
        // untouched ParameterValue.
        fx::Effect* fresh = info.factory != nullptr ? info.factory() : nullptr;
        for (std::uint32_t i = 0; descriptor.parameters != nullptr && i < descriptor.parameterCount;
             ++i) {
            const fx::ParameterDescriptor& parameter = descriptor.parameters[i];
            ParameterInfo read{FieldText(parameter.name, sizeof parameter.name),
                               FieldText(parameter.description, sizeof parameter.description), {}};
            // A fresh value for each parameter, so one parameter's read-back cannot carry into the
            // next.
            fx::ParameterValue value;
            if (fresh != nullptr) fresh->GetParameter(read.name.c_str(), &value);
            read.readBack = value.text;
            info.parameters.push_back(std::move(read));
        }
        delete fresh;
        effects_.push_back(std::move(info));
    }
}

// Linear search by exact descriptor name; with duplicate names the first one wins.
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
        // Descriptor text is Windows-1252; JSON wants UTF-8.
        for (const ParameterInfo& parameter : effect.parameters) {
            // Links get a JSON null default because they have no text value. Animatability is
            // judged on the UTF-8 name, the same form RuleOf receives in IsLink.
            const bool link = IsLink(effect, parameter);
            parameters.push_back({{"name", Cp1252ToUtf8(parameter.name)},
                                  {"description", Cp1252ToUtf8(parameter.description)},
                                  {"animatable", WhyNotAnimatable(effect, Cp1252ToUtf8(parameter.name)).empty()},
                                  {"link", link},
                                  {"default", link ? nlohmann::ordered_json(nullptr)
                                                   : nlohmann::ordered_json(Cp1252ToUtf8(parameter.readBack))}});
        }
        // index is the position in Effects(); instances is true only when the effect has a
        // factory.
        list.push_back({{"index", index++},
                        {"name", Cp1252ToUtf8(effect.name)},
                        {"instances", effect.factory != nullptr},
                        {"parameters", std::move(parameters)}});
    }
    // ordered_json keeps keys in insertion order; the output is indented by 2 and ends with a
    // newline.
    return list.dump(2) + "\n";
}

std::string CatalogText(const EffectCatalog& catalog) {
    std::string text;
    int index = 0;
    for (const auto& effect : catalog.Effects()) {
        text += Printf("%d %s (%zu parameters)%s\n", index++, effect.name.c_str(),
                       effect.parameters.size(),
                       effect.factory != nullptr ? "" : " [no instances in this build]");
        for (const ParameterInfo& parameter : effect.parameters) {
            // Link parameters show the word link; others show their read-back default in quotes.
            const std::string value = IsLink(effect, parameter) ? "link" : "\"" + parameter.readBack + "\"";
            // Text stays in Windows-1252, one byte per character, while lines are built. The %-14s
            // and %-13s padding therefore counts characters and the columns line up. The whole
            // text is converted to UTF-8 once at the end.
            text += Printf("    %-14s %-6s %-13s %s\n", parameter.name.c_str(),
                           WhyNotAnimatable(effect, Cp1252ToUtf8(parameter.name)).empty() ? "track" : "",
                           value.c_str(), parameter.description.c_str());
        }
    }
    // Legend for the columns above.
    text += "(track: a [[track]] of the timeline may animate the parameter; \"...\": what a new instance\n"
            " reads back; link: names other instances of the timeline)\n";
    return Cp1252ToUtf8(text);
}

}  // namespace fxhost
