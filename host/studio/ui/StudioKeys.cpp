/*
 * Keeps the studio's key table and answers every question about it: FindBinding turns a press and
 * its Ctrl and Shift bits into a binding, IsStudioKey decides whether a key stays with the studio
 * rather than going to the module, VirtualKeyOfGlfwKey turns the remaining keys into the
 * timeline's virtual-key codes by name, and KeyTableMarkdown prints the table for documentation.
 * All of them read the one constant array, so a row added there changes lookup, help and table
 * together.
 */
#include "StudioKeys.h"

#include <GLFW/glfw3.h>

#include <iterator>

#include "host/model/Timeline.h"

namespace fxhost::studio {
namespace {

// Rows are searched in order for an exact key and modifier match; the F5, Delete, V and Z pairs
// differ only in Shift or Ctrl, so each press finds one command.
constexpr KeyBinding kBindings[] = {
    {GLFW_KEY_SPACE, 0, "Space", Command::PlayPause, "play / pause"},
    {GLFW_KEY_F6, 0, "F6", Command::Step, "one frame on (while paused)"},
    {GLFW_KEY_HOME, 0, "Home", Command::Home, "back to the start"},
    {GLFW_KEY_F5, 0, "F5", Command::Restart,
     "restart the run at the same time (values read at Init take effect)"},
    {GLFW_KEY_F5, GLFW_MOD_SHIFT, "Shift+F5", Command::ExactRestart,
     "restart and draw every frame up to this one: the frame exactly as fxplay draws it"},
    {GLFW_KEY_L, GLFW_MOD_CONTROL, "Ctrl+L", Command::Loop, "loop at the end on / off"},
    {GLFW_KEY_F1, 0, "F1", Command::Overlay, "overlay on / off"},
    {GLFW_KEY_F2, 0, "F2", Command::Panel, "panel on / off"},
    {GLFW_KEY_F9, 0, "F9", Command::Record, "start / stop recording the camera flight"},
    {GLFW_KEY_F12, 0, "F12", Command::Screenshot, "save the frame as PNG at the timeline's size"},
    {GLFW_KEY_S, GLFW_MOD_CONTROL, "Ctrl+S", Command::Save, "write the edited values and tracks into the timeline file"},
    {GLFW_KEY_K, GLFW_MOD_CONTROL, "Ctrl+K", Command::TrackKey,
     "a track key at the play head from the value being edited (or last touched)"},
    {GLFW_KEY_DELETE, GLFW_MOD_CONTROL, "Ctrl+Delete", Command::DeleteTrackKey,
     "remove that parameter's track key under the play head"},
    {GLFW_KEY_DELETE, 0, "Delete", Command::DeleteKeys, "remove the keys selected in the track editor"},
    {GLFW_KEY_C, GLFW_MOD_CONTROL, "Ctrl+C", Command::CopyKeys, "copy the keys selected in the track editor"},
    {GLFW_KEY_V, GLFW_MOD_CONTROL, "Ctrl+V", Command::PasteKeys,
     "paste them onto the track last clicked, from the play head snapped to the beat"},
    {GLFW_KEY_V, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT, "Ctrl+Shift+V", Command::PasteKeysFree,
     "paste them from the play head exactly"},
    {GLFW_KEY_Z, GLFW_MOD_CONTROL, "Ctrl+Z", Command::Undo, "undo the last edit of a value or a track, or a reload"},
    {GLFW_KEY_Z, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT, "Ctrl+Shift+Z", Command::Redo, "redo what was undone"},
    {GLFW_KEY_Q, GLFW_MOD_CONTROL, "Ctrl+Q", Command::Quit, "quit"},
};

// GLFW keys that the timeline's key names cover beyond letters and digits
// (whose GLFW codes are their capitals, as in the names).
struct NamedGlfwKey {
    // A GLFW_KEY_ constant.
    int glfwKey;
    // The timeline's name for the key, passed to VirtualKeyCode.
    const char* name;
};
// Only these keys besides A to Z and 0 to 9 reach the module with a code; any other key maps to 0.
constexpr NamedGlfwKey kNamedKeys[] = {
    {GLFW_KEY_UP, "Up"},          {GLFW_KEY_DOWN, "Down"},          {GLFW_KEY_LEFT, "Left"},
    {GLFW_KEY_RIGHT, "Right"},    {GLFW_KEY_PAGE_UP, "PageUp"},     {GLFW_KEY_PAGE_DOWN, "PageDown"},
    {GLFW_KEY_SPACE, "Space"},    {GLFW_KEY_ENTER, "Enter"},        {GLFW_KEY_ESCAPE, "Escape"},
};

}  // namespace

// The span views the static array, so it stays valid for the whole run.
std::span<const KeyBinding> KeyBindings() { return kBindings; }

// Returns a pointer into kBindings, never to a copy, or null when neither pass matches.
const KeyBinding* FindBinding(int glfwKey, int mods) {
    // Only Ctrl and Shift count: Alt, Super and the lock bits are masked off, so Alt+F6 still
    // finds F6 and steps.
    const int held = mods & (GLFW_MOD_CONTROL | GLFW_MOD_SHIFT);
    for (const KeyBinding& binding : kBindings)
        if (binding.glfwKey == glfwKey && binding.mods == held) return &binding;
    // A second pass runs only with Shift held: Shift+F6 has no row of its own and falls back to
    // F6's, while Ctrl+Shift+V already matched PasteKeysFree exactly above.
    if ((held & GLFW_MOD_SHIFT) == 0) return nullptr;
    for (const KeyBinding& binding : kBindings)
        if (binding.glfwKey == glfwKey && binding.mods == (held & ~GLFW_MOD_SHIFT)) return &binding;
    return nullptr;
}

// Key repeats never reach this check if they come through StudioWindow, which drops them.
bool IsStudioKey(int glfwKey, int mods) {
    // Every Ctrl combination is kept from the module, bound or not, so Ctrl+A reaches neither a
    // command nor the module.
    if ((mods & GLFW_MOD_CONTROL) != 0) return true;
    // A Ctrl binding claims its letter with Ctrl only: the plain letter is the module's.
    for (const KeyBinding& binding : kBindings)
        if (binding.glfwKey == glfwKey && (binding.mods & GLFW_MOD_CONTROL) == 0) return true;
    // A plain letter such as L, bound only with Ctrl, lands here and goes to the module.
    return false;
}

int VirtualKeyOfGlfwKey(int glfwKey) {
    // GLFW codes for letters and digits equal their ASCII capitals: GLFW_KEY_Q gives the
    // one-character name "Q".
    if ((glfwKey >= GLFW_KEY_A && glfwKey <= GLFW_KEY_Z) || (glfwKey >= GLFW_KEY_0 && glfwKey <= GLFW_KEY_9))
        return VirtualKeyCode(std::string(1, static_cast<char>(glfwKey)));
    for (const NamedGlfwKey& named : kNamedKeys)
        if (named.glfwKey == glfwKey) return VirtualKeyCode(named.name);
    // F3, for one, has no row in kNamedKeys and gives 0.
    return 0;
}

// The header row and its separator come first, then one row per binding in table order.
std::string KeyTableMarkdown() {
    std::string table = "| key | what |\n|---|---|\n";
    // No name or description in the table holds a '|', which would split a cell.
    for (const KeyBinding& binding : kBindings)
        table += std::string("| ") + binding.name + " | " + binding.description + " |\n";
    return table;
}

}  // namespace fxhost::studio
