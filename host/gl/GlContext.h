// An OpenGL 3.3 core context without any window: EGL on Mesa's surfaceless
// platform (the GPU where there is one, llvmpipe otherwise). Rendering goes to
// framebuffer objects only.
#pragma once

#include <string>

namespace fxhost {

class GlContext {
public:
    // Creates the context and makes it current on this thread. Throws
    // std::runtime_error with EGL's reason when no context can be had.
    GlContext();
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // GL_RENDERER and GL_VERSION, e.g. "llvmpipe (LLVM 15.0.6, 256 bits), 4.5 (Core Profile) ...".
    std::string Description() const;

private:
    void* display_ = nullptr;  // EGLDisplay
    void* context_ = nullptr;  // EGLContext
};

}  // namespace fxhost
