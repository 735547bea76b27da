// Loads an effects module at run time, as any host does, and reads its
// descriptor table through the two exported entry points. The only place of
// the host that knows how the platform loads libraries.
#pragma once

#include <string>

#include "host/model/EffectCatalog.h"

namespace fxhost {

class ModuleLoader {
public:
    // Throws std::runtime_error naming the path and the loader's reason.
    explicit ModuleLoader(const std::string& path);
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    const EffectCatalog& Catalog() const { return catalog_; }

private:
    void* handle_ = nullptr;
    EffectCatalog catalog_;
};

// The module beside the running program (libfx.so in the same folder).
std::string DefaultModulePath();

}  // namespace fxhost
