// The road's cases that only sway has (the table every desktop runs is
// road/desktop_road_test.cpp): a target sway will not bring back, sway's
// binding under a non-Latin first layout, and back-ends named by the user
// (sway alone of the test compositors runs XWayland).

#include "child_process.h"
#include "notification_server.h"
#include "private_session_bus.h"
#include "road_desktop.h"
#include "scoped_environment.h"
#include "temporary_folder.h"
#include "wait_until.h"
#include "wayland_test_main.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;

// The target went where sway will not give it the keyboard (behind a
// fullscreen window on a workspace out of sight) while the panel was open:
// after the bound nothing is typed, and the user is told.
TEST(SwaySessionTest, APasteWhoseWindowDoesNotComeBackIsDroppedAndTold)
{
    PrivateSessionBus bus;
    NotificationServer notifications;
    Road road;
    ASSERT_TRUE(road.started);
    WaylandTargetWindow bystander(testSway(), Toolkit::qt, "wordlark.bystander");
    WaylandTargetWindow target(testSway(), Toolkit::qt, "wordlark.target");
    ASSERT_TRUE(road.openPanel(target));
    road.keyboard->type("greeting");
    for (const char* command : {"[app_id=\"wordlark.bystander\"] move container to workspace away",
                                "[app_id=\"wordlark.bystander\"] fullscreen enable",
                                "[app_id=\"wordlark.target\"] move container to workspace away"})
        ASSERT_TRUE(testSway().runCommand(command)) << command;
    ASSERT_EQ(testSway().focusedAppId(), panelAppId);
    road.keyboard->press("Return");

    EXPECT_TRUE(road.program.waitForLogLine("paste dropped: target did not come back"))
        << testing::PrintToString(road.program.logLines());
    EXPECT_TRUE(notifications.waitForNotifications());
    EXPECT_NE(testSway().focusedAppId(), target.appId());
    EXPECT_EQ(target.text(), "");
    EXPECT_EQ(bystander.text(), "");
}

// The binding README and the settings give holds the key's position: with
// Russian active and sway configured for `ru,us` (sway translated a
// `bindsym --to-code` key through that first layout and never fired under
// Russian), it fires, and the panel types in the Latin layout. The test
// keyboard types with the layouts the other way round, Latin first, since it
// presses the keys of its first layout.
TEST(SwayLayoutTest, TheBindingFiresWhileANonLatinFirstLayoutIsActive)
{
    struct SwayLayouts {
        SwayLayouts() { configured = testSway().runCommand("input * xkb_layout \"ru,us\""); }
        ~SwayLayouts() { static_cast<void>(testSway().runCommand("input * xkb_layout us")); }
        bool configured = false;
    } swayLayouts;
    ASSERT_TRUE(swayLayouts.configured);
    Road road("us,ru");
    ASSERT_TRUE(road.started);
    WaylandTargetWindow target(testSway(), Toolkit::qt, "wordlark.target");
    ASSERT_TRUE(testSway().runCommand("input type:keyboard xkb_switch_layout 1"));
    ASSERT_EQ(testSway().activeLayout(), 1u);

    ASSERT_TRUE(road.openPanel(target)) << "focused: " << testSway().focusedAppId();
    EXPECT_TRUE(waitUntil([] { return testSway().activeLayout() == 0u; }));
    road.keyboard->type("greeting");
    road.keyboard->press("Return");
    EXPECT_TRUE(waitUntil([&] { return target.text() == roadPromptText; }))
        << "the target holds \"" << target.text() << "\"";
    EXPECT_TRUE(waitUntil([] { return testSway().activeLayout() == 1u; }));
}

// WORDLARK_PLATFORM names a back-end whatever the compositor is. X11 runs
// through sway's XWayland and says so; KWin's back-end on sway keeps its own
// hot key (no portal here) but types and finds windows the ways sway offers,
// and pastes.
TEST(SwaySessionTest, TheBackEndTheUserNamesServes)
{
    const ScopedEnvironment display("DISPLAY", testSway().xDisplay());
    {
        const ScopedEnvironment named("WORDLARK_PLATFORM", "x11");
        // As in a user's session: Qt's platform is Wordlark's to choose.
        const ScopedEnvironment qtPlatform("QT_QPA_PLATFORM", std::nullopt);
        WordlarkProgram program;
        TemporaryFolder folder;
        const auto errors = folder.path() / "errors.txt";
        ASSERT_TRUE(program.start({}, errors)) << readFile(errors);
        EXPECT_EQ(program.logCount("platform: x11 (WORDLARK_PLATFORM=x11; wayland: "
                                   "zwlr_foreign_toplevel_manager_v1, "
                                   "zwp_virtual_keyboard_manager_v1)"),
                  1u)
            << testing::PrintToString(program.logLines());
        EXPECT_EQ(program.logCount("wayland session: running through xwayland, hot key and paste "
                                   "reach x11 windows only"),
                  1u);
        EXPECT_THAT(readFile(errors), testing::HasSubstr("running through XWayland"));
    }
    const ScopedEnvironment named("WORDLARK_PLATFORM", "kwin");
    Road road;
    ASSERT_TRUE(road.started);
    EXPECT_EQ(road.program.logCount(
                  "platform: kwin (WORDLARK_PLATFORM=kwin; wayland: org_kde_kwin_fake_input "
                  "absent, org_kde_kwin_appmenu_manager absent, kde_output_device_v2 absent, "
                  "zwp_virtual_keyboard_manager_v1, zwlr_foreign_toplevel_manager_v1; keys: "
                  "virtual keyboard, windows: foreign-toplevel)"),
              1u)
        << testing::PrintToString(road.program.logLines());
    WaylandTargetWindow target(testSway(), Toolkit::qt, "wordlark.target");
    ASSERT_EQ(road.program.run({"--open"}).exitCode, 0);
    ASSERT_TRUE(testSway().waitForFocus(panelAppId)) << "focused: " << testSway().focusedAppId();
    road.keyboard->type("greeting");
    road.keyboard->press("Return");
    EXPECT_TRUE(waitUntil([&] { return target.text() == roadPromptText; }))
        << "the target holds \"" << target.text() << "\"; log "
        << testing::PrintToString(road.program.logLines());
}

// A prompt with fields under sway: the panel keeps the keyboard while they
// are typed into, Tab moves on, and {{clipboard}} holds what another program
// put on the clipboard (wl-copy, serving it until it ends).
TEST(SwayFieldsTest, TheFieldsAndTheClipboardArePastedIntoANativeWindow)
{
    Road road;
    ASSERT_TRUE(road.started);
    road.program.writePrompt("mail.md", "Dear {{name}}: {{clipboard}} ({{topic}}, {{name}})");
    WaylandTargetWindow target(testSway(), Toolkit::qt, "wordlark.target");
    ChildProcess clipboardOwner({"wl-copy", "--foreground", "copied text"});
    ASSERT_TRUE(waitUntil([] {
        return runCommand({"wl-paste", "--no-newline"}).output == "copied text";
    }));

    ASSERT_TRUE(road.openPanel(target)) << "focused: " << testSway().focusedAppId();
    road.keyboard->type("mail");
    road.keyboard->press("Return");
    ASSERT_TRUE(road.program.waitForLogLine("fill in: mail fields=2"))
        << testing::PrintToString(road.program.logLines());
    EXPECT_EQ(testSway().focusedAppId(), panelAppId);
    road.keyboard->type("Ada");
    road.keyboard->press("Tab");
    road.keyboard->type("maths");
    road.keyboard->press("Return");

    EXPECT_TRUE(testSway().waitForFocus(target.appId()))
        << "focused: " << testSway().focusedAppId();
    EXPECT_TRUE(waitUntil([&] { return target.text() == "Dear Ada: copied text (maths, Ada)"; }))
        << "the target holds \"" << target.text() << "\"";
}

// `wordlark --paste` bound to a key in sway, as README says: the panel
// shows with the keyword (sway takes a new clipboard only with a key the
// user pressed in the program's window), and Return pastes into the window
// that had the keyboard when the key was pressed.
TEST(SwayCommandTest, APasteBoundToAKeyGoesToTheFocusedWindow)
{
    Road road;
    ASSERT_TRUE(road.started);
    ASSERT_TRUE(testSway().runCommand(
        "bindcode Mod4+Mod1+31 exec env XDG_RUNTIME_DIR=" + road.program.runtimeFolder().string() +
        " " + WordlarkProgram::path() + " --paste greeting"));
    WaylandTargetWindow bystander(testSway(), Toolkit::qt, "wordlark.bystander");
    WaylandTargetWindow target(testSway(), Toolkit::gtk, "wordlark.target");
    ASSERT_TRUE(testSway().waitForFocus(target.appId()));

    road.keyboard->press("Super+Alt+i");
    ASSERT_TRUE(testSway().waitForFocus(panelAppId)) << "focused: " << testSway().focusedAppId();
    ASSERT_TRUE(road.program.waitForLogLine("paste command: greeting"));
    road.keyboard->press("Return");

    EXPECT_TRUE(waitUntil([&] { return target.text() == roadPromptText; }))
        << "the target holds \"" << target.text() << "\"";
    EXPECT_TRUE(road.program.waitForLogLine("run succeeded: greeting"));
    EXPECT_TRUE(testSway().waitForFocus(target.appId()));
    EXPECT_EQ(bystander.text(), "");
    static_cast<void>(testSway().runCommand("unbindcode Mod4+Mod1+31"));
}

// `wordlark --new` under sway saves what another program put on the
// clipboard, and the window in front has the keyboard again afterwards.
TEST(SwayCommandTest, NewSavesWhatAnotherProgramCopied)
{
    Road road;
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
