// Loads an effects module at run time, as any host does, and reads its
// descriptor table through the two exported entry points.
#pragma once

#include <string>
#include <vector>

#include "plugin/EffectDescriptor.h"

namespace fxhost {

struct ParameterInfo {
    std::string name;
    std::string description;
};

struct EffectInfo {
    std::string name;
    std::vector<ParameterInfo> parameters;
    fx::EffectFactory factory = nullptr;
};

class ModuleLoader {
public:
    // Throws std::runtime_error naming the path and the loader's reason.
    explicit ModuleLoader(const std::string& path);
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    const std::vector<EffectInfo>& Effects() const { return effects_; }
    // The effect with descriptor name `name`, or null.
    const EffectInfo* Find(const std::string& name) const;

private:
    void* handle_ = nullptr;
    std::vector<EffectInfo> effects_;
};

// The module beside the running program (libfx.so in the same folder).
std::string DefaultModulePath();

}  // namespace fxhost
