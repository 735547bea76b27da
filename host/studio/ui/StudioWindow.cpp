/*
 * Opens a GLFW window with an OpenGL 3.3 core context, hosts Dear ImGui in it, and each frame
 * shows the renderer's framebuffer letterboxed to the left of the panel with the UI over it. GLFW
 * callbacks reach the object through the window's user pointer: the key callback queues presses
 * and releases for TakeKeys, and every input or window callback raises a flag that TakeActivity
 * hands out once. A frame runs BeginUi, then the panel and overlay are built, then Present
 * renders, blits, may save the whole window as a PNG, and swaps. The destructor undoes the
 * constructor in reverse order.
 */
#include "StudioWindow.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "host/outputs/PngFile.h"

namespace fxhost::studio {
namespace {

// A function-local static, because GLFW's error callback is a bare function pointer with nowhere
// else to put the text; it keeps only the latest message.
std::string& LastGlfwError() {
    static std::string error;
    return error;
}

// A null description is stored as "?" so the error messages below always have text.
void OnGlfwError(int, const char* description) { LastGlfwError() = description != nullptr ? description : "?"; }

// X11 wins when both variables are set; a variable set to an empty string counts as unset. Empty
// result: no display at all.
std::string DisplayName() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (x11 != nullptr && *x11 != '\0') return std::string("X display '") + x11 + "'";
    if (wayland != nullptr && *wayland != '\0') return std::string("Wayland display '") + wayland + "'";
    return {};
}

}  // namespace

StudioWindow::StudioWindow(const std::string& title, int width, int height) {
    const std::string display = DisplayName();
    // Refused before glfwInit so the message can name the missing variables rather than a GLFW
    // error.
    if (display.empty())
        throw WindowError("no display: neither DISPLAY (X11) nor WAYLAND_DISPLAY is set; fxplay renders without one");
    // Set before glfwInit so a failing init already leaves its reason in LastGlfwError.
    glfwSetErrorCallback(&OnGlfwError);
    if (glfwInit() != GLFW_TRUE)
        throw WindowError("cannot open the " + display + " (" + LastGlfwError() + "); fxplay renders without one");
    // The 3.3 core, forward-compatible context matches the "#version 330 core" shaders given to
    // the ImGui back-end below.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    window_ = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (window_ == nullptr) {
        // The reason is copied out before glfwTerminate, which may report errors of its own
        // through the callback.
        const std::string reason = LastGlfwError();
        glfwTerminate();
        throw WindowError("no OpenGL 3.3 window on the " + display + " (" + reason + "); fxplay renders without one");
    }
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(0);  // the playback clock paces the frames
    // Must come before any callback is installed: MarkActive and OnKey cast this pointer back
    // without a null check.
    glfwSetWindowUserPointer(window_, this);
    // Installed before the UI's own, which call them after taking the event.
    glfwSetKeyCallback(window_, &StudioWindow::OnKey);
    // Captureless lambdas convert to the plain function pointers GLFW takes; each one only flags
    // the UI for redrawing.
    glfwSetCursorPosCallback(window_, [](GLFWwindow* w, double, double) { MarkActive(w); });
    glfwSetMouseButtonCallback(window_, [](GLFWwindow* w, int, int, int) { MarkActive(w); });
    glfwSetScrollCallback(window_, [](GLFWwindow* w, double, double) { MarkActive(w); });
    glfwSetCharCallback(window_, [](GLFWwindow* w, unsigned int) { MarkActive(w); });
    glfwSetWindowFocusCallback(window_, [](GLFWwindow* w, int) { MarkActive(w); });
    glfwSetCursorEnterCallback(window_, [](GLFWwindow* w, int) { MarkActive(w); });
    glfwSetFramebufferSizeCallback(window_, [](GLFWwindow* w, int, int) { MarkActive(w); });
    glfwSetWindowRefreshCallback(window_, [](GLFWwindow* w) { MarkActive(w); });

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // A null IniFilename makes ImGui neither read nor write its layout file.
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the timeline
    ImGui::StyleColorsDark();
    // The true installs ImGui's own GLFW callbacks, which chain to the ones set above.
    ImGui_ImplGlfw_InitForOpenGL(window_, true);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    glfwFocusWindow(window_);
}

// ImGui's back-ends are shut down while the window and its context still exist, then the window,
// then GLFW.
StudioWindow::~StudioWindow() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window_);
    glfwTerminate();
}

// Only flags: the next TakeActivity reports it.
void StudioWindow::MarkActive(GLFWwindow* window) {
    static_cast<StudioWindow*>(glfwGetWindowUserPointer(window))->active_ = true;
}

void StudioWindow::OnKey(GLFWwindow* window, int key, int, int action, int mods) {
    // Marked before the filters below, so a held key's repeats still ask for a redraw.
    MarkActive(window);
    // GLFW_KEY_UNKNOWN comes for keys GLFW has no code for; neither it nor repeats is queued.
    if (action == GLFW_REPEAT || key == GLFW_KEY_UNKNOWN) return;
    auto* self = static_cast<StudioWindow*>(glfwGetWindowUserPointer(window));
    // down is false only for GLFW_RELEASE, the one action left once repeats are gone.
    self->keys_.push_back({key, mods, action == GLFW_PRESS});
}

// Read and clear: active_ starts true, so the first call reports activity and the first frame gets
// drawn.
bool StudioWindow::TakeActivity() {
    const bool active = active_;
    active_ = false;
    return active;
}

// glfwWaitEventsTimeout returns early on any event; zero or negative seconds never block.
void StudioWindow::Wait(double seconds) {
    if (seconds > 0) glfwWaitEventsTimeout(seconds);
    else glfwPollEvents();
}

// Swapping moves the queue out whole and leaves keys_ empty for the next events.
std::vector<KeyEvent> StudioWindow::TakeKeys() {
    std::vector<KeyEvent> keys;
    keys.swap(keys_);
    return keys;
}

bool StudioWindow::CloseRequested() const { return glfwWindowShouldClose(window_) != 0; }

bool StudioWindow::Focused() const { return glfwGetWindowAttrib(window_, GLFW_FOCUSED) != 0; }

// Framebuffer pixels, which can differ from the window's size in screen coordinates on scaled
// displays.
int StudioWindow::Height() const {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    return height;
}

// WantTextInput is true while an ImGui text field has the keyboard, so keys then belong to the
// panel.
bool StudioWindow::PanelTakesKeys() const { return ImGui::GetIO().WantTextInput; }

// The steady clock's epoch is arbitrary: only differences between two calls mean anything.
double StudioWindow::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void StudioWindow::BeginUi() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
}

// ImGui::Render finishes this frame's draw data before any GL drawing.
void StudioWindow::Present(GLuint framebuffer, int width, int height, float panelWidth) {
    ImGui::Render();
    int windowWidth = 0, windowHeight = 0;
    glfwGetFramebufferSize(window_, &windowWidth, &windowHeight);
    // The whole window is cleared first, so the letterbox bars and the panel's background are this
    // dark grey.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0.08f, 0.08f, 0.09f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The picture area is the window minus the panel; with the panel wider than the window, or a
    // minimised window, nothing is blitted.
    const int areaWidth = windowWidth - static_cast<int>(panelWidth);
    if (framebuffer != 0 && areaWidth > 0 && windowHeight > 0 && width > 0 && height > 0) {
        // Scaled to fit, centred; the picture's top row comes first, so the
        // copy turns it upright for the window.
        const double scale = std::min(static_cast<double>(areaWidth) / width, static_cast<double>(windowHeight) / height);
        // Example: a 1920x1080 picture in a 1200x900 area gives scale min(0.625, 0.833) = 0.625,
        // so 1200x675 shown, left 0, bottom (900 - 675) / 2 = 112.
        const int shownWidth = static_cast<int>(width * scale), shownHeight = static_cast<int>(height * scale);
        const int left = (areaWidth - shownWidth) / 2, bottom = (windowHeight - shownHeight) / 2;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Destination rows are given top first, from bottom + shownHeight down to bottom, which
        // flips the picture; GL_LINEAR smooths the scaling.
        glBlitFramebuffer(0, 0, width, height, left, bottom + shownHeight, left + shownWidth, bottom,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // Drawn after the picture so the panel and overlay cover it.
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Read before the swap, from the back buffer, so the shot holds the picture and the UI exactly
    // as this frame shows them.
    if (!windowShot_.empty()) {
        // GL's rows run bottom up; the file's top down.
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(windowWidth) * windowHeight * 4), flipped(rows.size());
        // Pack alignment 1 keeps every row exactly width * 4 bytes, whatever the width.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        const std::size_t stride = static_cast<std::size_t>(windowWidth) * 4;
        // Row y of GL's bottom-up image becomes row height - 1 - y of the file.
        for (int y = 0; y < windowHeight; ++y)
            std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(y * stride), stride,
                        flipped.begin() + static_cast<std::ptrdiff_t>((windowHeight - 1 - y) * stride));
        // The request is taken and cleared before writing, so a failed write throws once and is
        // not repeated on the next frame.
        const std::string path = std::move(windowShot_);
        windowShot_.clear();
        WritePng(path, flipped, windowWidth, windowHeight);
    }
    glfwSwapBuffers(window_);
}

}  // namespace fxhost::studio
