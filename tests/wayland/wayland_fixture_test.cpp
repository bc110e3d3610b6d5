// The Wayland test support against a real headless sway: what the virtual
// keyboard types arrives, exactly, in native Qt and GTK windows, and its
// combinations trigger sway's bindings.

#include "sway_session.h"
#include "temporary_folder.h"
#include "virtual_test_keyboard.h"
#include "wayland_target_window.h"
#include "wayland_test_main.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;

class WaylandTargetTest : public testing::TestWithParam<Toolkit> {};

TEST_P(WaylandTargetTest, TypedTextArrivesExactly)
{
    VirtualTestKeyboard keyboard;
    WaylandTargetWindow target(testSway(), GetParam(),
                               std::string("wordlark.target.") + toolkitName(GetParam()));
    EXPECT_EQ(testSway().focusedAppId(), target.appId());

    // Shifted and unshifted keys, digits and punctuation, then keys by name.
    const std::string text = "Hello, Sway! ~(a_b) 42?";
    keyboard.type(text);
    keyboard.press("Return");
    keyboard.press("Tab");
    EXPECT_TRUE(waitUntil([&] { return target.text() == text + "\n\t"; }))
        << "the target holds \"" << target.text() << "\"";
}

INSTANTIATE_TEST_SUITE_P(Toolkits, WaylandTargetTest, testing::Values(Toolkit::qt, Toolkit::gtk),
                         [](const auto& info) { return std::string(toolkitName(info.param)); });

TEST(SwayBindingTest, ACombinationRunsTheBoundCommand)
{
    VirtualTestKeyboard keyboard;
    TemporaryFolder folder;
    const auto pressed = folder.path() / "pressed";
    ASSERT_TRUE(testSway().runCommand("bindsym Mod4+Mod1+p exec touch " + pressed.string()));

    keyboard.press("Super+Alt+p");
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(pressed); }));

    // Every modifier was let go: the key alone, or with one of them, is no match.
    std::filesystem::remove(pressed);
    keyboard.press("p");
    keyboard.press("Alt+p");
    EXPECT_FALSE(waitUntil([&] { return std::filesystem::exists(pressed); },
                           std::chrono::milliseconds(300)));
    ASSERT_TRUE(testSway().runCommand("unbindsym Mod4+Mod1+p"));
}

// Sway takes the layout from the keyboard's modifiers messages: a
// combination pressed after an IPC switch must not switch the layout back.
TEST(VirtualTestKeyboardTest, ModifiersKeepTheLayoutSwayHasActive)
{
    VirtualTestKeyboard keyboard("us,ru", [] { return testSway().activeLayout().value_or(0); });
    ASSERT_TRUE(testSway().runCommand("input type:keyboard xkb_switch_layout 1"));
    keyboard.press("Super+Alt+F12");
    keyboard.type("A");
    EXPECT_EQ(testSway().activeLayout(), 1u);
}

} // namespace
} // namespace wordlark::test
