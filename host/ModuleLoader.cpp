#include "ModuleLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <stdexcept>

namespace fxhost {

ModuleLoader::ModuleLoader(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error("cannot load module " + path + ": " + dlerror());
    auto count = reinterpret_cast<CountFunction>(dlsym(handle_, "GetNumberOfEffects"));
    auto get = reinterpret_cast<GetFunction>(dlsym(handle_, "GetEffect"));
    if (count == nullptr || get == nullptr) {
        dlclose(handle_);
        throw std::runtime_error(path + " is not an effects module (no GetNumberOfEffects / GetEffect)");
    }
    catalog_ = EffectCatalog(count, get);
}

ModuleLoader::~ModuleLoader() {
    // The module stays mapped: instances and tables made by it may outlive us.
}

std::string DefaultModulePath() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "libfx.so";
    std::string folder(self, static_cast<std::size_t>(length));
    folder.erase(folder.find_last_of('/') + 1);
    // Beside the program in a build tree; in ../lib once installed.
    const std::string beside = folder + "libfx.so";
    return access(beside.c_str(), R_OK) == 0 ? beside : folder + "../lib/libfx.so";
}

}  // namespace fxhost
