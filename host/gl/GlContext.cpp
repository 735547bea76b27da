/*
 * Builds a windowless OpenGL 3.3 core context through EGL's surfaceless platform, makes it current
 * on the constructing thread, and tears it down in the destructor. The constructor gets a display
 * through the platform-display extension, initializes it, binds desktop OpenGL and creates a
 * context with no config. Before each failure it releases what it has already made. Fail turns the
 * step's name and eglGetError's code into a std::runtime_error. Description queries GL strings, so
 * it needs the context current.
 */
#include "GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <stdexcept>

#include "GlHeaders.h"
#include "host/model/Text.h"

namespace fxhost {
namespace {

// Formats the failing step with the EGL error code current at the moment of the call, then throws;
// it never returns.
[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(Printf("no OpenGL context: %s failed (EGL error 0x%X)", what,
                                    static_cast<unsigned>(eglGetError())));
}

}  // namespace

GlContext::GlContext() {
    // eglGetPlatformDisplayEXT is an extension entry point, so it is looked up at run time rather
    // than linked; a null pointer means this EGL does not offer it.
    const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) Fail("eglGetPlatformDisplayEXT");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) Fail("eglGetPlatformDisplayEXT(surfaceless)");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) Fail("eglInitialize");
    display_ = display;
    // EGL's default API is OpenGL ES; this selects desktop OpenGL for the context created next on
    // this thread.
    if (!eglBindAPI(EGL_OPENGL_API)) Fail("eglBindAPI(OpenGL)");
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3,
                                 EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    // No config and no surface: the context renders into framebuffer objects.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    // Once the display is initialized, each failure path terminates it before throwing, since a
    // throwing constructor never runs the destructor.
    if (context == EGL_NO_CONTEXT) {
        eglTerminate(display);
        Fail("eglCreateContext(OpenGL 3.3 core)");
    }
    context_ = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(display, context);
        eglTerminate(display);
        Fail("eglMakeCurrent");
    }
}

// Unbinds the context so it can be destroyed, then terminates the display and drops this thread's
// EGL state.
GlContext::~GlContext() {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    eglTerminate(display_);
    eglReleaseThread();
}

std::string GlContext::Description() const {
    // glGetString returns null with no current context or on error; "?" keeps the concatenation
    // valid.
    const auto text = [](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        return std::string(value != nullptr ? value : "?");
    };
    return text(GL_RENDERER) + ", OpenGL " + text(GL_VERSION);
}

}  // namespace fxhost
