// The whole road natively under a headless sway: `wordlark --open` bound in
// sway and pressed on a virtual keyboard, a keyword typed and completed, and
// the prompt's text pasted into a native Qt or GTK window, which has the
// keyboard again afterwards. Told from outside: sway's focus, the target's
// text, Wordlark's log.

#include "child_process.h"
#include "notification_server.h"
#include "private_session_bus.h"
#include "road_case.h"
#include "temporary_folder.h"
#include "sway_session.h"
#include "virtual_test_keyboard.h"
#include "wayland_target_window.h"
#include "wayland_test_main.h"
#include "wordlark_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;
using testing::IsSupersetOf;

// A Wordlark with its own home, started in sway, with the key bound as the
// README says (the socket lives in the program's own runtime folder).
class WaylandRoad {
public:
    explicit WaylandRoad(const std::string& layouts = "us") : keyboard(layouts, activeLayout())
    {
        program.writePrompt("greeting.md", roadPromptText);
        const bool bound = testSway().runCommand(
            "bindcode Mod4+Mod1+33 exec env XDG_RUNTIME_DIR=" +
            program.runtimeFolder().string() + " " + WordlarkProgram::path() + " --open");
        const bool floating = testSway().runCommand(
            "for_window [app_id=\"" + std::string(panelAppId) + "\"] floating enable");
        started = bound && floating && program.start();
    }

    // Presses the bound key; whether the panel then has the keyboard.
    bool openPanel()
    {
        keyboard.press("Super+Alt+p");
        return testSway().waitForFocus(panelAppId);
    }

    static VirtualTestKeyboard::ActiveLayoutReader activeLayout()
    {
        return [] {
            return testSway().activeLayout().value_or(0);
        };
    }

    WordlarkProgram program;
    VirtualTestKeyboard keyboard;
    bool started = false;
};

class WaylandRoadTest : public testing::TestWithParam<RoadCase> {};

TEST_P(WaylandRoadTest, Road)
{
    const RoadCase& row = GetParam();
    WaylandRoad road;
    ASSERT_TRUE(road.started);
    WaylandTargetWindow bystander(testSway(), Toolkit::qt, "wordlark.bystander");
    WaylandTargetWindow target(testSway(), row.toolkit, "wordlark.target");

    ASSERT_TRUE(road.openPanel()) << "focused: " << testSway().focusedAppId();
    if (row.closeTarget)
        target.quit();
    road.keyboard.type(row.typed);
    for (const std::string& key : row.keys)
        road.keyboard.press(key);

    if (row.panelStays) {
        EXPECT_TRUE(road.program.waitForLogLine(row.logLines.back()));
        EXPECT_EQ(testSway().focusedAppId(), panelAppId);
    } else if (!row.closeTarget) {
        EXPECT_TRUE(testSway().waitForFocus(target.appId()))
            << "focused: " << testSway().focusedAppId();
        EXPECT_TRUE(waitUntil([&] { return target.text() == row.expectedText; }))
            << "the target holds \"" << target.text() << "\"";
    }
    EXPECT_TRUE(road.program.waitForLogLine(row.logLines.back()));
    EXPECT_THAT(road.program.logLines(), IsSupersetOf(row.logLines));
    EXPECT_EQ(bystander.text(), "") << "nothing lands anywhere else";
    if (!row.closeTarget) {
        EXPECT_EQ(target.text(), row.expectedText);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaylandRoadTest,
    testing::ValuesIn(withRoadCasesOfEveryDesktop(
        {RoadCase{.name = "QtTarget",
                  .toolkit = Toolkit::qt,
                  .typed = "greet",
                  .keys = {"Tab", "Return"},
                  .expectedText = roadPromptText,
                  .logLines = {"show command panel",
                               "complete: input=greet completed=greeting candidates=1",
                               "run command: greeting", "run succeeded: greeting"}},
         RoadCase{.name = "QtOnXwaylandTarget",
                  .toolkit = Toolkit::qtOnXwayland,
                  .typed = "greeting",
                  .keys = {"Return"},
                  .expectedText = roadPromptText,
                  .logLines = {"show command panel", "run command: greeting",
                               "run succeeded: greeting"}},
         // A terminal gets the terminal chord (Ctrl+Shift+V), not ^V.,
         RoadCase{.name = "AlacrittyTarget",
                  .toolkit = Toolkit::alacritty,
                  .typed = "greeting",
                  .keys = {"Return"},
                  .expectedText = roadPromptText,
                  .logLines = {"show command panel", "run command: greeting",
                               "run succeeded: greeting",
                               "paste keys sent: Ctrl+Shift+V to Alacritty"}},
         // Sway's own terminal, out of the box.
         RoadCase{.name = "FootTarget",
                  .toolkit = Toolkit::foot,
                  .typed = "greeting",
                  .keys = {"Return"},
                  .expectedText = roadPromptText,
                  .logLines = {"show command panel", "run command: greeting",
                               "run succeeded: greeting", "paste keys sent: Ctrl+Shift+V to foot"}}})),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaylandSessionTest, KeysAreTheCompositorsAndASecondStartOpensTheRunningPanel)
{
    WaylandRoad road;
    ASSERT_TRUE(road.started);
    EXPECT_EQ(road.program.logCount("register shortcut failed: Super + Alt + P (global keys are "
                                    "set in the compositor)"),
              1u);
    WaylandTargetWindow target(testSway(), Toolkit::qt, "wordlark.target");

    const CommandResult second = road.program.run();
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(testSway().waitForFocus(panelAppId));
    EXPECT_EQ(road.program.logCount("app launched"), 1u);
    road.keyboard.press("Escape");
    EXPECT_TRUE(testSway().waitForFocus(target.appId()));
}

// Qt's tray looks for an X11 tray window on every start, and warns on
// Wayland that it cannot; the warning says nothing to a user.
TEST(WaylandSessionTest, AStartWritesNoQtTrayWarning)
{
    WordlarkProgram program;
    TemporaryFolder folder;
    const auto errors = folder.path() / "errors.txt";
    ASSERT_TRUE(program.start({}, errors));
    EXPECT_THAT(readFile(errors), testing::Not(testing::HasSubstr("systemTrayWindowChanged")));
}

// The target went where sway will not give it the keyboard (behind a
// fullscreen window on a workspace out of sight) while the panel was open:
// after the bound nothing is typed, and the user is told.
TEST(WaylandSessionTest, APasteWhoseWindowDoesNotComeBackIsDroppedAndTold)
{
    PrivateSessionBus bus;
    NotificationServer notifications;
    WaylandRoad road;
    ASSERT_TRUE(road.started);
    WaylandTargetWindow bystander(testSway(), Toolkit::qt, "wordlark.bystander");
    WaylandTargetWindow target(testSway(), Toolkit::qt, "wordlark.target");
    ASSERT_TRUE(road.openPanel());
    road.keyboard.type("greeting");
    for (const char* command :
         {"[app_id=\"wordlark.bystander\"] move container to workspace away",
          "[app_id=\"wordlark.bystander\"] fullscreen enable",
          "[app_id=\"wordlark.target\"] move container to workspace away"})
        ASSERT_TRUE(testSway().runCommand(command)) << command;
    ASSERT_EQ(testSway().focusedAppId(), panelAppId);
    road.keyboard.press("Return");

    EXPECT_TRUE(road.program.waitForLogLine("paste dropped: target did not come back"))
        << testing::PrintToString(road.program.logLines());
    EXPECT_TRUE(notifications.waitForNotifications());
    EXPECT_NE(testSway().focusedAppId(), target.appId());
    EXPECT_EQ(target.text(), "");
    EXPECT_EQ(bystander.text(), "");
}

TEST(WaylandLayoutTest, ThePanelTypesInTheLatinLayoutAndPutsTheUsersBack)
{
    WaylandRoad road("us,ru");
    ASSERT_TRUE(road.started);
    WaylandTargetWindow target(testSway(), Toolkit::qt, "wordlark.target");
    ASSERT_TRUE(testSway().runCommand("input type:keyboard xkb_switch_layout 1"));
    ASSERT_EQ(testSway().activeLayout(), 1u);

    ASSERT_TRUE(road.openPanel());
    EXPECT_TRUE(waitUntil([] { return testSway().activeLayout() == 0u; }));
    road.keyboard.type("greeting");
    road.keyboard.press("Return");

    EXPECT_TRUE(waitUntil([&] { return target.text() == roadPromptText; }))
        << "the target holds \"" << target.text() << "\"";
    EXPECT_TRUE(waitUntil([] { return testSway().activeLayout() == 1u; }));
}

// The binding README and the settings give holds the key's position: with
// Russian active and sway configured for `ru,us` (sway translated a
// `bindsym --to-code` key through that first layout and never fired under
// Russian), it fires, and the panel types in the Latin layout. The test
// keyboard types with the layouts the other way round, Latin first, since it
// presses the keys of its first layout.
TEST(WaylandLayoutTest, TheBindingFiresWhileANonLatinFirstLayoutIsActive)
{
    struct SwayLayouts {
        SwayLayouts() { configured = testSway().runCommand("input * xkb_layout \"ru,us\""); }
        ~SwayLayouts() { static_cast<void>(testSway().runCommand("input * xkb_layout us")); }
        bool configured = false;
    } swayLayouts;
    ASSERT_TRUE(swayLayouts.configured);
    WaylandRoad road("us,ru");
    ASSERT_TRUE(road.started);
    WaylandTargetWindow target(testSway(), Toolkit::qt, "wordlark.target");
    ASSERT_TRUE(testSway().runCommand("input type:keyboard xkb_switch_layout 1"));
    ASSERT_EQ(testSway().activeLayout(), 1u);

    ASSERT_TRUE(road.openPanel()) << "focused: " << testSway().focusedAppId();
    EXPECT_TRUE(waitUntil([] { return testSway().activeLayout() == 0u; }));
    road.keyboard.type("greeting");
    road.keyboard.press("Return");
    EXPECT_TRUE(waitUntil([&] { return target.text() == roadPromptText; }))
        << "the target holds \"" << target.text() << "\"";
    EXPECT_TRUE(waitUntil([] { return testSway().activeLayout() == 1u; }));
}

// A prompt with fields under sway: the panel keeps the keyboard while they
// are typed into, Tab moves on, and {{clipboard}} holds what another program
// put on the clipboard (wl-copy, serving it until it ends).
TEST(WaylandFieldsTest, TheFieldsAndTheClipboardArePastedIntoANativeWindow)
{
    WaylandRoad road;
    ASSERT_TRUE(road.started);
    road.program.writePrompt("mail.md", "Dear {{name}}: {{clipboard}} ({{topic}}, {{name}})");
    WaylandTargetWindow target(testSway(), Toolkit::qt, "wordlark.target");
    ChildProcess clipboardOwner({"wl-copy", "--foreground", "copied text"});
    ASSERT_TRUE(waitUntil([] {
        return runCommand({"wl-paste", "--no-newline"}).output == "copied text";
    }));

    ASSERT_TRUE(road.openPanel()) << "focused: " << testSway().focusedAppId();
    road.keyboard.type("mail");
    road.keyboard.press("Return");
    ASSERT_TRUE(road.program.waitForLogLine("fill in: mail fields=2"))
        << testing::PrintToString(road.program.logLines());
    EXPECT_EQ(testSway().focusedAppId(), panelAppId);
    road.keyboard.type("Ada");
    road.keyboard.press("Tab");
    road.keyboard.type("maths");
    road.keyboard.press("Return");

    EXPECT_TRUE(testSway().waitForFocus(target.appId()))
        << "focused: " << testSway().focusedAppId();
    EXPECT_TRUE(waitUntil([&] { return target.text() == "Dear Ada: copied text (maths, Ada)"; }))
        << "the target holds \"" << target.text() << "\"";
}

// `wordlark --paste` bound to a key in sway, as README says: the panel
// shows with the keyword (sway takes a new clipboard only with a key the
// user pressed in the program's window), and Return pastes into the window
// that had the keyboard when the key was pressed.
TEST(WaylandCommandTest, APasteBoundToAKeyGoesToTheFocusedWindow)
{
    WaylandRoad road;
    ASSERT_TRUE(road.started);
    ASSERT_TRUE(testSway().runCommand(
        "bindcode Mod4+Mod1+31 exec env XDG_RUNTIME_DIR=" + road.program.runtimeFolder().string() +
        " " + WordlarkProgram::path() + " --paste greeting"));
    WaylandTargetWindow bystander(testSway(), Toolkit::qt, "wordlark.bystander");
    WaylandTargetWindow target(testSway(), Toolkit::gtk, "wordlark.target");
    ASSERT_TRUE(testSway().waitForFocus(target.appId()));

    road.keyboard.press("Super+Alt+i");
    ASSERT_TRUE(testSway().waitForFocus(panelAppId)) << "focused: " << testSway().focusedAppId();
    ASSERT_TRUE(road.program.waitForLogLine("paste command: greeting"));
    road.keyboard.press("Return");

    EXPECT_TRUE(waitUntil([&] { return target.text() == roadPromptText; }))
        << "the target holds \"" << target.text() << "\"";
    EXPECT_TRUE(road.program.waitForLogLine("run succeeded: greeting"));
    EXPECT_TRUE(testSway().waitForFocus(target.appId()));
    EXPECT_EQ(bystander.text(), "");
    static_cast<void>(testSway().runCommand("unbindcode Mod4+Mod1+31"));
}

// `wordlark --new` under sway saves what another program put on the
// clipboard, and the window in front has the keyboard again afterwards.
TEST(WaylandCommandTest, NewSavesWhatAnotherProgramCopied)
{
    WaylandRoad road;
    ASSERT_TRUE(road.started);
    WaylandTargetWindow target(testSway(), Toolkit::qt, "wordlark.target");
    ASSERT_TRUE(testSway().waitForFocus(target.appId()));
    ChildProcess clipboardOwner({"wl-copy", "--foreground", "Copied\nunder sway"});
    ASSERT_TRUE(waitUntil([] {
        return runCommand({"wl-paste", "--no-newline"}).output == "Copied\nunder sway";
    }));

    const CommandResult result = road.program.runForErrors({"--new", "sway/fresh"});

    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "wordlark: Saved: " +
                                 (road.program.promptFolder() / "sway/fresh.md").string() + "\n");
    EXPECT_EQ(readFile(road.program.promptFolder() / "sway/fresh.md"), "Copied\nunder sway");
    EXPECT_TRUE(testSway().waitForFocus(target.appId()))
        << "focused: " << testSway().focusedAppId();
}

} // namespace
} // namespace wordlark::test
