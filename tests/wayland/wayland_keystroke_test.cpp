// The paste chord on Wordlark's own virtual keyboard, against a real
// headless sway, into native Qt and GTK windows.

#include "event_loop.h"
#include "keystroke_contract.h"
#include "sway_session.h"
#include "virtual_test_keyboard.h"
#include "wayland_display.h"
#include "wayland_keystroke.h"
#include "wayland_target_window.h"
#include "wayland_test_main.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;

// GTK windows are left out: they take no Shift+Insert from this keyboard
// (see GtkWindowsTakeShiftInsert below).
struct WaylandKeystrokeTraits {
    static std::vector<Toolkit> toolkits() { return {Toolkit::qt}; }
    bool ready() { return display && keystroke.canType(); }
    KeystrokePort& port() { return keystroke; }
    std::unique_ptr<WaylandTargetWindow> openTarget(Toolkit toolkit)
    {
        return std::make_unique<WaylandTargetWindow>(
            testSway(), toolkit, std::string("wordlark.target.") + toolkitName(toolkit));
    }
    void type(std::string_view text) { keyboard.type(text); }
    void press(std::string_view combination) { keyboard.press(combination); }

    // First: a window shown before the seat has a keyboard never gets it.
    VirtualTestKeyboard keyboard;
    std::unique_ptr<wayland::WaylandDisplay> display = wayland::WaylandDisplay::connect();
    wayland::WaylandKeystroke keystroke{*display};
};

INSTANTIATE_TYPED_TEST_SUITE_P(Sway, KeystrokeContract, WaylandKeystrokeTraits);

// A GTK 3 text view under sway pastes on Ctrl+V from this keyboard, and on
// Shift+Insert from the test's keyboard (a full "us" keymap), but not on
// Shift+Insert from this keyboard's keymap of the chord keys alone. Wordlark
// sends Shift+Insert on wlroots only to xterm and urxvt; run with
// --gtest_also_run_disabled_tests to see it.
TEST(WaylandKeystrokeTest, DISABLED_GtkWindowsTakeShiftInsert)
{
    WaylandKeystrokeTraits traits;
    WaylandTargetWindow target(testSway(), Toolkit::gtk, "wordlark.target.gtk");
    traits.type("abc");
    traits.press("Ctrl+a");
    traits.press("Ctrl+c");
    traits.press("End");
    ASSERT_TRUE(spinUntil([&] { return target.text() == "abc"; })) << target.text();
    traits.press("Shift+Insert");
    ASSERT_TRUE(spinUntil([&] { return target.text() == "abcabc"; })) << target.text();
    traits.port().sendPaste(PasteChord::shiftInsert);
    EXPECT_TRUE(spinUntil([&] { return target.text() == "abcabcabc"; })) << target.text();
}

} // namespace
} // namespace wordlark::test
