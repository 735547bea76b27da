// The studio's own keys, as data: one table binds each key to a command and a
// line of description; --keys, the overlay's help and the README's table are
// made from it. The keys it takes are keys the module never reads (function
// keys, Space, Home, Delete and anything with Ctrl); every other key that has
// a Windows virtual-key code goes to the module.
#pragma once

#include <span>
#include <string>

namespace fxhost::studio {

enum class Command {
    PlayPause,
    Step,
    Home,
    Restart,
    ExactRestart,
    Loop,
    Overlay,
    Panel,
    Record,
    Screenshot,
    Save,
    Quit,
    TrackKey,
    DeleteTrackKey,
    DeleteKeys,     // the track editor's selected keys
    CopyKeys,
    PasteKeys,      // at the play head, snapped to the beat
    PasteKeysFree,  // at the play head exactly
    Undo,
    Redo,
};

struct KeyBinding {
    int glfwKey;
    int mods;            // GLFW_MOD_CONTROL and GLFW_MOD_SHIFT, as they must be held
    const char* name;    // as people write it, e.g. "Ctrl+S"
    Command command;
    const char* description;
};

// Every binding, in the order the help lists them.
std::span<const KeyBinding> KeyBindings();

// The binding of a key press (GLFW key code and modifier bits), or null. A
// binding without Shift also answers its key pressed with Shift, unless the
// key has a Shift binding of its own.
const KeyBinding* FindBinding(int glfwKey, int mods);

// Whether the key is the studio's own: bound without Ctrl in the table, or
// pressed with Ctrl. The module never receives such a key.
bool IsStudioKey(int glfwKey, int mods);

// The Windows virtual-key code of a GLFW key, from the timeline's key names;
// 0 for keys that have none (they are ignored).
int VirtualKeyOfGlfwKey(int glfwKey);

// The bindings as a Markdown table: | key | what |.
std::string KeyTableMarkdown();

}  // namespace fxhost::studio
