/*
 * Opens an effects module with the platform's loader, finds its two exported entry points and
 * builds the catalog from them. It also finds the default module beside the running program. Four
 * small functions hide the platform calls, so the loader code is shared.
 */
#include "ModuleLoader.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#  include <unistd.h>
#endif

#include <climits>
#include <cstring>
#include <stdexcept>

namespace fxhost {
namespace {

#if defined(_WIN32)
// The module, and the engine DLL it imports, come from the program's folder.
void* OpenLibrary(const std::string& path) { return LoadLibraryA(path.c_str()); }
// The reason is given as the bare code number.
std::string LoadError() { return "error " + std::to_string(GetLastError()); }
void* FindSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void CloseLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
// RTLD_NOW resolves every symbol at load time, so a module with an unresolved dependency fails
// here rather than at a later call. RTLD_LOCAL keeps its symbols from resolving later libraries.
void* OpenLibrary(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
std::string LoadError() { return dlerror(); }
void* FindSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void CloseLibrary(void* handle) { dlclose(handle); }
#endif

}  // namespace

ModuleLoader::ModuleLoader(const std::string& path) {
    handle_ = OpenLibrary(path);
    if (handle_ == nullptr) throw std::runtime_error("cannot load module " + path + ": " + LoadError());
    auto count = reinterpret_cast<CountFunction>(FindSymbol(handle_, fx::kGetNumberOfEffectsName));
    auto get = reinterpret_cast<GetFunction>(FindSymbol(handle_, fx::kGetEffectName));
    // The handle is closed only on this path; once the catalog is built, the module stays loaded.
    if (count == nullptr || get == nullptr) {
        CloseLibrary(handle_);
        throw std::runtime_error(path + " is not an effects module (no GetNumberOfEffects / GetEffect)");
    }
    catalog_ = EffectCatalog(count, get);
}

ModuleLoader::~ModuleLoader() {
    // The module stays mapped: instances and tables made by it may outlive us.
}

#if defined(_WIN32)
std::string DefaultModulePath() {
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    // A zero length is a failure, and a full buffer may hold a cut path; either way the bare name
    // is left to the loader's search.
    if (length == 0 || length >= sizeof self) return "fx.dll";
    std::string folder(self, length);
    // This keeps the trailing separator so the name appends directly. With no separator, npos + 1
    // wraps to 0 and the folder becomes empty.
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder + "fx.dll";
}
#else
std::string DefaultModulePath() {
    char self[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "libfx.so";
    std::string folder(self, static_cast<std::size_t>(length));
    folder.erase(folder.find_last_of('/') + 1);
    // Beside the program in a build tree; in ../lib once installed.
    const std::string beside = folder + "libfx.so";
    // Only the build-tree path is checked. The installed path is returned unchecked, and a failure
    // shows when it is loaded.
    return access(beside.c_str(), R_OK) == 0 ? beside : folder + "../lib/libfx.so";
}
#endif

}  // namespace fxhost
