// The studio's window: GLFW with an OpenGL 3.3 core context, Dear ImGui on
// top, the keys it received, and the picture of the GL back-end drawn scaled
// to fit (letterboxed) beside the panel.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "host/gl/GlHeaders.h"

struct GLFWwindow;

namespace fxhost::studio {

// No window can be had: no display, or no OpenGL 3.3 context on it.
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct KeyEvent {
    int glfwKey;
    int mods;  // GLFW modifier bits
    bool down;
};

class StudioWindow {
public:
    // Opens the window and makes its context current on this thread. Throws
    // WindowError naming the display when it cannot.
    StudioWindow(const std::string& title, int width, int height);
    ~StudioWindow();
    StudioWindow(const StudioWindow&) = delete;
    StudioWindow& operator=(const StudioWindow&) = delete;

    // Waits for events at most `seconds` (0: only polls) and collects them.
    void Wait(double seconds);
    // Key presses and releases since the last call (repeats left out).
    std::vector<KeyEvent> TakeKeys();
    // Whether anything happened to the window since the last call (mouse,
    // typing, resizing, focus, exposure): the UI then needs drawing.
    bool TakeActivity();
    bool CloseRequested() const;
    bool Focused() const;
    // Height of the window's drawing area, pixels.
    int Height() const;
    // Whether the panel takes the keyboard (a text field is being typed in).
    bool PanelTakesKeys() const;
    // Seconds of a steady clock.
    static double Now();

    // Starts the UI frame: the panel and the overlay are built after this.
    void BeginUi();
    // Draws the picture (a framebuffer of width x height, top row first) into
    // the window minus `panelWidth` pixels on the right, letterboxed; then the
    // UI; then shows it. `framebuffer` 0: only the UI.
    void Present(GLuint framebuffer, int width, int height, float panelWidth);
    // The whole window as the next Present shows it, written as a PNG file
    // (for documentation). Throws std::runtime_error when it cannot be written.
    void RequestWindowShot(std::string path) { windowShot_ = std::move(path); }

private:
    static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void MarkActive(GLFWwindow* window);
    GLFWwindow* window_ = nullptr;
    std::vector<KeyEvent> keys_;
    std::string windowShot_;
    bool active_ = true;
};

}  // namespace fxhost::studio
