// The whole road natively under a headless KWin: the shortcut registered
// through the desktop portal and pressed on KWin's fake input, a keyword
// typed and completed, and the prompt's text pasted into a native Qt or GTK
// window, which has the keyboard again afterwards. Told from outside: KWin's
// active window, the target's text, Wordlark's log.

#include "fake_input_test_keyboard.h"
#include "kde_test_main.h"
#include "road_case.h"
#include "scoped_environment.h"
#include "wait_until.h"
#include "wayland_target_window.h"
#include "wordlark_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;
using testing::IsSupersetOf;

// A Wordlark with its own home, started in KWin with its default shortcut.
struct KdeRoad {
    KdeRoad()
    {
        program.writePrompt("greeting.md", roadPromptText);
        started = program.start();
    }

    // Presses the shortcut; whether the panel then has the keyboard.
    bool openPanel()
    {
        keyboard.press("Super+Alt+p");
        return testKwin().waitForFocus(panelAppId);
    }

    WordlarkProgram program;
    FakeInputTestKeyboard keyboard;
    bool started = false;
};

class KdeRoadTest : public testing::TestWithParam<RoadCase> {};

TEST_P(KdeRoadTest, Road)
{
    const RoadCase& row = GetParam();
    KdeRoad road;
    ASSERT_TRUE(road.started);
    WaylandTargetWindow bystander(testKwin(), Toolkit::qt, "wordlark.bystander");
    WaylandTargetWindow target(testKwin(), row.toolkit, "wordlark.target");

    ASSERT_TRUE(road.openPanel()) << "active: " << testKwin().focusedAppId() << "\nlog:\n"
                                  << testing::PrintToString(road.program.logLines());
    if (row.closeTarget) {
        target.quit();
        ASSERT_TRUE(testKwin().waitUntilClosed(target.appId()));
        // KWin tells Wordlark over the session bus, which keys typed at
        // once through KWin's own connection could overtake; a user takes
        // longer than this between closing a window and pressing Return.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    road.keyboard.type(row.typed);
    for (const std::string& key : row.keys)
        road.keyboard.press(key);

    EXPECT_TRUE(road.program.waitForLogLine(row.logLines.back()));
    if (row.panelStays) {
        EXPECT_EQ(testKwin().focusedAppId(), panelAppId);
    } else {
        EXPECT_TRUE(testKwin().waitForFocus(target.appId()))
            << "active: " << testKwin().focusedAppId();
        EXPECT_TRUE(waitUntil([&] { return target.text() == row.expectedText; }))
            << "the target holds \"" << target.text() << "\"";
    }
    EXPECT_THAT(road.program.logLines(), IsSupersetOf(row.logLines));
    EXPECT_EQ(bystander.text(), "") << "nothing lands anywhere else";
    if (!row.closeTarget) {
        EXPECT_EQ(target.text(), row.expectedText);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KdeRoadTest,
                         testing::ValuesIn(withRoadCasesOfEveryDesktop({RoadCase{
                             .name = "QtTarget",
                             .toolkit = Toolkit::qt,
                             .typed = "greet",
                             .keys = {"Tab", "Return"},
                             .expectedText = roadPromptText,
                             .logLines = {"register shortcut: Super + Alt + P",
                                          "show command panel",
                                          "complete: input=greet completed=greeting candidates=1",
                                          "run command: greeting", "run succeeded: greeting"}}})),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a session bus there is no portal to ask: the shortcut is refused in
// the log, and `wordlark --open` still opens the panel.
TEST(KdeSessionTest, WithoutThePortalOpenStillWorks)
{
    WordlarkProgram program;
    {
        ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        ASSERT_TRUE(program.start());
    }
    EXPECT_EQ(
        program.logCount("register shortcut failed: Super + Alt + P (no global shortcuts service)"),
        1u);
    WaylandTargetWindow target(testKwin(), Toolkit::qt, "wordlark.target");
    EXPECT_EQ(program.run({"--open"}).exitCode, 0);
    EXPECT_TRUE(testKwin().waitForFocus(panelAppId)) << "active: " << testKwin().focusedAppId();
    FakeInputTestKeyboard keyboard;
    keyboard.press("Escape");
    EXPECT_TRUE(testKwin().waitForFocus(target.appId()));
}

TEST(KdeLayoutTest, ThePanelTypesInTheLatinLayoutAndPutsTheUsersBack)
{
    KdeRoad road;
    ASSERT_TRUE(road.started);
    WaylandTargetWindow target(testKwin(), Toolkit::qt, "wordlark.target");
    ASSERT_TRUE(testKwin().setLayout(1));

    ASSERT_TRUE(road.openPanel());
    EXPECT_TRUE(waitUntil([] { return testKwin().activeLayout() == 0u; }))
        << testing::PrintToString(road.program.logLines());
    road.keyboard.type("greeting");
    road.keyboard.press("Return");

    EXPECT_TRUE(waitUntil([&] { return target.text() == roadPromptText; }))
        << "the target holds \"" << target.text() << "\"; log "
        << testing::PrintToString(road.program.logLines());
    EXPECT_TRUE(waitUntil([] { return testKwin().activeLayout() == 1u; }));
    ASSERT_TRUE(testKwin().setLayout(0));
}

} // namespace
} // namespace wordlark::test
