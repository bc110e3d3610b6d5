// The whole road natively under a headless mutter: `wordlark --open` (what a
// GNOME custom shortcut runs), a keyword typed and completed, and the
// prompt's text pasted through mutter's remote desktop service into a native
// Qt or GTK window or GNOME Terminal, which has the keyboard again afterwards. Mutter tells no
// client which window has the keyboard: the target windows say so
// themselves. The test mutter's session runs no accessibility bus unless a
// test starts one.

#include "accessibility_bus.h"
#include "desktop_stand_ins.h"
#include "mutter_test_main.h"
#include "opengl_mappings.h"
#include "private_session_bus.h"
#include "road_case.h"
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
using testing::IsSupersetOf;

// Runs `wordlark --open`; whether the panel then took the keyboard from the
// target, the only other window that could have lost it.
bool openPanel(const WordlarkProgram& program, const WaylandTargetWindow& target)
{
    return program.run({"--open"}).exitCode == 0 &&
           waitUntil([&] { return !target.hasKeyboard(); });
}

// A Wordlark with its own home and a prompt, started in mutter.
struct GnomeRoad {
    GnomeRoad()
    {
        program.writePrompt("greeting.md", roadPromptText);
        started = program.start();
    }

    WordlarkProgram program;
    bool started = false;
};

class GnomeRoadTest : public testing::TestWithParam<RoadCase> {};

TEST_P(GnomeRoadTest, Road)
{
    const RoadCase& row = GetParam();
    GnomeRoad road;
    ASSERT_TRUE(road.started);
    WaylandTargetWindow bystander(testMutter(), Toolkit::qt, "wordlark.bystander");
    WaylandTargetWindow target(testMutter(), row.toolkit, "wordlark.target");

    ASSERT_TRUE(openPanel(road.program, target)) << testing::PrintToString(road.program.logLines());
    testKeyboard().type(row.typed);
    for (const std::string& key : row.keys)
        testKeyboard().press(key);

    EXPECT_TRUE(road.program.waitForLogLine(row.logLines.back()))
        << testing::PrintToString(road.program.logLines());
    if (row.panelStays) {
        EXPECT_FALSE(target.hasKeyboard());
        EXPECT_FALSE(bystander.hasKeyboard());
    } else {
        EXPECT_TRUE(target.waitForKeyboard());
        EXPECT_TRUE(waitUntil([&] { return target.text() == row.expectedText; }))
            << "the target holds \"" << target.text() << "\"";
    }
    EXPECT_THAT(road.program.logLines(), IsSupersetOf(row.logLines));
    EXPECT_EQ(bystander.text(), "") << "nothing lands anywhere else";
    EXPECT_EQ(target.text(), row.expectedText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GnomeRoadTest,
    // Mutter tells nothing of closed windows: the paste goes to the window it
    // brings forward.
    testing::ValuesIn(withRoadCasesOfEveryDesktop(
        {RoadCase{.name = "QtTarget",
                  .toolkit = Toolkit::qt,
                  .typed = "greet",
                  .keys = {"Tab", "Return"},
                  .expectedText = roadPromptText,
                  .logLines = {"register shortcut failed: Super + Alt + P (not a GNOME shortcut "
                               "yet: Add to GNOME in the settings, or wordlark "
                               "--bind-gnome-shortcut)",
                               "show command panel",
                               "complete: input=greet completed=greeting candidates=1",
                               "run command: greeting", "run succeeded: greeting",
                               "paste keys sent: Shift+Insert to a window of unknown class"}},
         // Mutter tells no window's app_id: Shift+Insert with the text in the
         // clipboard and the primary selection pastes in the terminal (which
         // reads the selection) as in the fields (which read the clipboard).
         RoadCase{.name = "GnomeTerminalTarget",
                  .toolkit = Toolkit::gnomeTerminal,
                  .typed = "greeting",
                  .keys = {"Return"},
                  .expectedText = roadPromptText,
                  .logLines = {"show command panel", "run command: greeting",
                               "run succeeded: greeting",
                               "paste keys sent: Shift+Insert to a window of unknown class"}}},
        false)),
    [](const auto& info) { return std::string(info.param.name); });

// GNOME's session runs an accessibility bus, on which GTK programs (GNOME
// Terminal among them) and Qt ones with their accessibility on report their
// activation: the paste goes as soon as the target has, else after the
// settle (Qt). Two pastes in a row, each exact.
class GnomeAccessibilityBusRoadTest : public testing::TestWithParam<Toolkit> {};

TEST_P(GnomeAccessibilityBusRoadTest, EachPasteLandsExactly)
{
    const AccessibilityBus accessibilityBus;
    GnomeRoad road;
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
