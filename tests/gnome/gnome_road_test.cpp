// The road's cases that only GNOME has (the table every desktop runs is
// road/desktop_road_test.cpp): the windows' reports on the accessibility
// bus, a session without mutter's remote desktop service, windows off OpenGL
// though mutter draws no title bars, the portal's late or missing answers,
// and GNOME's custom shortcut written from the settings. `wordlark --open`
// stands for the custom shortcut that runs it; mutter tells no client which
// window has the keyboard, so the target windows say so themselves. The test
// mutter's session runs no accessibility bus unless a test starts one.

#include "accessibility_bus.h"
#include "desktop_stand_ins.h"
#include "mutter_test_main.h"
#include "opengl_mappings.h"
#include "private_session_bus.h"
#include "road_desktop.h"
#include "scoped_environment.h"
#include "temporary_folder.h"
#include "wait_until.h"
#include "wayland_target_window.h"
#include "wordlark_program.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;

// Runs `wordlark --open`; whether the panel then took the keyboard from the
// target, the only other window that could have lost it.
bool openPanel(const WordlarkProgram& program, const WaylandTargetWindow& target)
{
    return program.run({"--open"}).exitCode == 0 &&
           waitUntil([&] { return !target.hasKeyboard(); });
}

// GNOME's session runs an accessibility bus, on which GTK programs (GNOME
// Terminal among them) and Qt ones with their accessibility on report their
// activation: the paste goes as soon as the target has, else after the
// settle (Qt). Two pastes in a row, each exact.
class GnomeAccessibilityBusRoadTest : public testing::TestWithParam<Toolkit> {};

TEST_P(GnomeAccessibilityBusRoadTest, EachPasteLandsExactly)
{
    const AccessibilityBus accessibilityBus;
    Road road;
    ASSERT_TRUE(road.started);
    WaylandTargetWindow target(testMutter(), GetParam(), "wordlark.target");
    for (int paste = 1; paste <= 2; ++paste) {
        ASSERT_TRUE(openPanel(road.program, target))
            << testing::PrintToString(road.program.logLines());
        testKeyboard().type("greeting");
        testKeyboard().press("Return");
        std::string expected;
        for (int copy = 0; copy < paste; ++copy)
            expected += roadPromptText;
        EXPECT_TRUE(waitUntil([&] { return target.text() == expected; }))
            << "paste " << paste << ": the target holds \"" << target.text() << "\"";
        EXPECT_TRUE(target.waitForKeyboard());
    }
    EXPECT_TRUE(
        road.program.waitForLogLine("paste keys sent: Shift+Insert to a window of unknown class"));
}

INSTANTIATE_TEST_SUITE_P(Targets, GnomeAccessibilityBusRoadTest,
                         testing::Values(Toolkit::gtk, Toolkit::gtk4, Toolkit::gnomeTerminal,
                                         Toolkit::qtAccessible, Toolkit::qt),
                         [](const auto& info) {
                             switch (info.param) {
                             case Toolkit::gtk:
                                 return "Gtk3";
                             case Toolkit::gtk4:
                                 return "Gtk4";
                             case Toolkit::gnomeTerminal:
                                 return "GnomeTerminal";
                             case Toolkit::qtAccessible:
                                 return "AccessibleQt";
                             default:
                                 return "QtSilent";
                             }
                         });

// A session bus where mutter's remote desktop service is missing (a GNOME
// that removed it, or a bus of another session): the panel still opens, and
// the run fails as it does when typing is not allowed, pasting nothing.
TEST(GnomeSessionTest, WithoutTheRemoteDesktopServiceTheRunReportsIt)
{
    WordlarkProgram program;
    program.writePrompt("greeting.md", roadPromptText);
    PrivateSessionBus otherBus;
    ASSERT_TRUE(program.start());
    WaylandTargetWindow target(testMutter(), Toolkit::qt, "wordlark.target");
    ASSERT_TRUE(openPanel(program, target)) << testing::PrintToString(program.logLines());
    testKeyboard().type("greeting");
    testKeyboard().press("Return");

    EXPECT_TRUE(program.waitForLogLine("run failed: accessibility not allowed"))
        << testing::PrintToString(program.logLines());
    EXPECT_EQ(target.text(), "");
}

// Mutter draws no title bars, and Qt draws them only with OpenGL: Wordlark's
// windows stay on shared memory all the same, the settings window with a
// title bar of its own. No library of OpenGL's is mapped after the first
// panel, nor once the settings window has taken the keyboard.
TEST(GnomeSessionTest, TheWindowsLoadNoOpenGl)
{
    WordlarkProgram program;
    ASSERT_TRUE(program.start());
    WaylandTargetWindow target(testMutter(), Toolkit::qt, "wordlark.target");
    ASSERT_TRUE(openPanel(program, target)) << testing::PrintToString(program.logLines());
    EXPECT_EQ(listedMappings(openGlMappings(program.process().pid())), " none");

    ASSERT_EQ(program.run({"--settings"}).exitCode, 0);
    ASSERT_TRUE(program.waitForLogLine("show settings"))
        << testing::PrintToString(program.logLines());
    EXPECT_EQ(listedMappings(openGlMappings(program.process().pid())), " none");
}

// GNOME 48 and later: the hot key goes to the desktop portal, which may ask
// the user and answer much later, or never. Meanwhile `wordlark --open`, the
// panel and the paste work, and the settings window takes keys.
TEST(GnomeSessionTest, APortalThatNeverAnswersHoldsUpNothing)
{
    GnomeShellStandIn shell("48.0");
    PortalStandIn portal(PortalStandIn::Manner::silent);
    WordlarkProgram program;
    program.writePrompt("greeting.md", roadPromptText);
    ASSERT_TRUE(program.start({}, {}, WordlarkProgram::Until::listening));
    WaylandTargetWindow target(testMutter(), Toolkit::qt, "wordlark.target");

    ASSERT_TRUE(openPanel(program, target)) << testing::PrintToString(program.logLines());
    testKeyboard().type("greeting");
    testKeyboard().press("Return");
    EXPECT_TRUE(waitUntil([&] { return target.text() == roadPromptText; }))
        << "the target holds \"" << target.text() << "\"";

    ASSERT_EQ(program.run({"--settings"}).exitCode, 0);
    ASSERT_TRUE(waitUntil([&] { return !target.hasKeyboard(); }));
    // From About down to the Input switch, which turns off.
    for (int control = 0; control < 4; ++control)
        testKeyboard().press("Tab");
    testKeyboard().press("space");
    EXPECT_TRUE(waitUntil([&] {
        return readFile(program.settingsFile()).find("switchToRomanInputSource=false") !=
               std::string::npos;
    })) << readFile(program.settingsFile());
    // All of it while the portal had not answered.
    const auto lines = program.logLines();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("register shortcut");
    })) << testing::PrintToString(lines);
}

TEST(GnomeSessionTest, APortalThatAnswersLateGrantsTheShortcutThen)
{
    GnomeShellStandIn shell("48.0");
    PortalStandIn portal(PortalStandIn::Manner::asksUser, 3000);
    WordlarkProgram program;
    ASSERT_TRUE(program.start({}, {}, WordlarkProgram::Until::listening));
    WaylandTargetWindow target(testMutter(), Toolkit::qt, "wordlark.target");
    ASSERT_TRUE(openPanel(program, target));
    EXPECT_EQ(program.logCount("register shortcut: Super + Alt + P"), 0u)
        << "the panel came while the portal had not answered";
    EXPECT_TRUE(program.waitForLogLine("register shortcut: Super + Alt + P"))
        << testing::PrintToString(program.logLines());
    testKeyboard().press("Escape");
}

std::string shortcutSetting(const std::string& key)
{
    return runCommand({"gsettings", "get",
                       "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:/org/gnome/"
                       "settings-daemon/plugins/media-keys/custom-keybindings/wordlark/",
                       key})
        .output;
}

// The settings' button makes the recorded hot key GNOME's custom shortcut,
// running this very program, and takes it away again; the row follows.
TEST(GnomeSessionTest, TheSettingsAddTheShortcutToGnomeAndRemoveIt)
{
    // GNOME's settings in the program's home, which gsettings here shares.
    const ScopedEnvironment keyFile("GSETTINGS_BACKEND", "keyfile");
    WordlarkProgram program;
    ASSERT_TRUE(program.start());
    WaylandTargetWindow target(testMutter(), Toolkit::qt, "wordlark.target");
    ASSERT_EQ(program.run({"--settings"}).exitCode, 0);
    ASSERT_TRUE(waitUntil([&] { return !target.hasKeyboard(); }))
        << "the settings window did not take the keyboard";

    // The focus starts on About; the button follows Choose.
    testKeyboard().press("Tab");
    testKeyboard().press("Tab");
    testKeyboard().press("space");
    ASSERT_TRUE(program.waitForLogLine("GNOME shortcut written: Super + Alt + P"))
        << testing::PrintToString(program.logLines());
    EXPECT_TRUE(program.waitForLogLine("register shortcut: Super + Alt + P"));
    EXPECT_EQ(shortcutSetting("binding"), "'<Alt><Super>p'\n");
    EXPECT_EQ(shortcutSetting("command"), "'" + WordlarkProgram::path() + " --open'\n");

    testKeyboard().press("space");
    EXPECT_TRUE(program.waitForLogLine("GNOME shortcut removed"))
        << testing::PrintToString(program.logLines());
    EXPECT_EQ(shortcutSetting("binding"), "''\n");
}

} // namespace
} // namespace wordlark::test
