// Which keys the studio keeps and which reach the effects, and as which code.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "host/studio/ui/StudioKeys.h"

namespace fxhost::studio {
namespace {

TEST(StudioKeys, StudioKeysStayAndTheRestReachTheEffectsByVirtualKey) {
    const struct {
        int key, mods;
        bool studio;
        int virtualKey;
    } cases[] = {
        {GLFW_KEY_Z, 0, false, 0x5A},           {GLFW_KEY_7, 0, false, '7'},
        {GLFW_KEY_UP, 0, false, 0x26},          {GLFW_KEY_PAGE_DOWN, 0, false, 0x22},
        {GLFW_KEY_ESCAPE, 0, false, 0x1B},      {GLFW_KEY_S, GLFW_MOD_CONTROL, true, 0x53},
        {GLFW_KEY_SPACE, 0, true, 0x20},        {GLFW_KEY_F9, 0, true, 0},
        {GLFW_KEY_HOME, 0, true, 0},            {GLFW_KEY_KP_5, 0, false, 0},  // no code: ignored
        {GLFW_KEY_LEFT_SHIFT, 0, false, 0},
        {GLFW_KEY_S, 0, false, 0x53},  // Ctrl+S is the studio's; S alone the effects'
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsStudioKey(c.key, c.mods), c.studio) << c.key;
        EXPECT_EQ(VirtualKeyOfGlfwKey(c.key), c.virtualKey) << c.key;
    }
    // Every binding is found again, and only with its own Ctrl.
    for (const KeyBinding& binding : KeyBindings()) {
        EXPECT_EQ(FindBinding(binding.glfwKey, binding.mods), &binding);
        EXPECT_NE(FindBinding(binding.glfwKey, binding.mods ^ GLFW_MOD_CONTROL), &binding);
    }
    // Shift picks a key's Shift binding where it has one, else the plain one.
    EXPECT_EQ(FindBinding(GLFW_KEY_F5, GLFW_MOD_SHIFT)->command, Command::ExactRestart);
    EXPECT_EQ(FindBinding(GLFW_KEY_F5, 0)->command, Command::Restart);
    EXPECT_EQ(FindBinding(GLFW_KEY_SPACE, GLFW_MOD_SHIFT)->command, Command::PlayPause);
}

}  // namespace
}  // namespace fxhost::studio
