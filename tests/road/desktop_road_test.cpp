// The whole road natively on each desktop, one table for all: the panel
// opened as the desktop's user opens it, a keyword typed and completed, and
// the prompt's text pasted into a native Qt or GTK window, which has the
// keyboard again afterwards. Told from outside: the compositor's focus or
// the window's own report, the target's text, Wordlark's log. Each
// desktop's road program links its RoadDesktop (road/*_road_desktop.cpp),
// whose quirks say where its road differs, and its own cases.

#include "road_desktop.h"
#include "temporary_folder.h"
#include "wait_until.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;
using testing::IsSupersetOf;

constexpr const char* targetAppId = "wordlark.target";

// The log's line for the paste into the target, by the chord its class
// calls for.
std::string pasteLine(const RoadQuirks& quirks)
{
    return quirks.windowClassesAreKnown
               ? std::string("paste keys sent: Ctrl+V to ") + targetAppId
               : std::string("paste keys sent: Shift+Insert to a window of unknown class");
}

// The cases every desktop's road takes, then the desktop's own: a Qt and a
// GTK target, Escape, an unknown keyword, and, where the desktop tells
// Wordlark about closed windows, the target closed while the panel is open.
std::vector<RoadCase> roadCases(const RoadQuirks& quirks)
{
    std::vector<RoadCase> cases{
        RoadCase{.name = "QtTarget",
                 .toolkit = Toolkit::qt,
                 .typed = "greet",
                 .keys = {"Tab", "Return"},
                 .expectedText = roadPromptText,
                 .logLines = {quirks.hotKeyLine, "show command panel",
                              "complete: input=greet completed=greeting candidates=1",
                              "run command: greeting", "run succeeded: greeting",
                              pasteLine(quirks)}},
        RoadCase{.name = "GtkTarget",
                 .toolkit = Toolkit::gtk,
                 .typed = "greeting",
                 .keys = {"Return"},
                 .expectedText = roadPromptText,
                 .logLines = {"show command panel", "run command: greeting",
                              "run succeeded: greeting", pasteLine(quirks)}},
        RoadCase{.name = "Escape",
                 .toolkit = Toolkit::qt,
                 .typed = "greeting",
                 .keys = {"Escape"},
                 .expectedText = "",
                 .logLines = {"show command panel"}},
        RoadCase{.name = "UnknownKeywordKeepsThePanel",
                 .toolkit = Toolkit::qt,
                 .typed = "missing",
                 .keys = {"Return"},
                 .expectedText = "",
                 .panelStays = true,
                 .logLines = {"run command: missing", "run failed: not found missing"}},
    };
    if (quirks.closedWindowsAreTold)
        cases.push_back(RoadCase{
            .name = "TargetClosedMeanwhile",
            .toolkit = Toolkit::gtk,
            .typed = "greeting",
            .keys = {"Return"},
            .closeTarget = true,
            .expectedText = "",
            .panelStays = true,
            .logLines = {"run command: greeting", "run failed: target application missing"}});
    cases.insert(cases.end(), quirks.ownCases.begin(), quirks.ownCases.end());
    return cases;
}

class DesktopRoadTest : public testing::TestWithParam<RoadCase> {};

TEST_P(DesktopRoadTest, Road)
{
    const RoadCase& row = GetParam();
    RoadDesktop& desktop = roadDesktop();
    Road road;
    ASSERT_TRUE(road.started);
    const auto bystander = desktop.window(Toolkit::qt, "wordlark.bystander");
    const auto target = desktop.window(row.toolkit, targetAppId);

    ASSERT_TRUE(road.openPanel(*target))
        << desktop.keyboardHolder() << "\nlog: " << testing::PrintToString(road.program.logLines());
    if (row.closeTarget) {
        target->quit();
        ASSERT_TRUE(desktop.waitUntilClosed(*target));
    }
    road.keyboard->type(row.typed);
    for (const std::string& key : row.keys)
        road.keyboard->press(key);

    EXPECT_TRUE(road.program.waitForLogLine(row.logLines.back()))
        << testing::PrintToString(road.program.logLines());
    if (row.panelStays) {
        EXPECT_TRUE(desktop.panelHasKeyboard({target.get(), bystander.get()}))
            << desktop.keyboardHolder();
    } else {
        EXPECT_TRUE(desktop.waitForKeyboard(*target)) << desktop.keyboardHolder();
        EXPECT_TRUE(waitUntil([&] { return target->text() == row.expectedText; }))
            << "the target holds \"" << target->text() << "\"";
    }
    EXPECT_THAT(road.program.logLines(), IsSupersetOf(row.logLines));
    EXPECT_EQ(bystander->text(), "") << "nothing lands anywhere else";
    if (!row.closeTarget) {
        EXPECT_EQ(target->text(), row.expectedText);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DesktopRoadTest,
                         testing::ValuesIn(roadCases(roadDesktop().quirks())),
                         [](const auto& info) { return std::string(info.param.name); });

// The start-up log names the back-end the registry chose for this
// compositor, and its ways of typing and of knowing windows.
TEST(DesktopSessionTest, TheStartLineNamesTheDesktopsBackEnd)
{
    const RoadQuirks& quirks = roadDesktop().quirks();
    Road road;
    ASSERT_TRUE(road.started);
    const auto lines = road.program.logLines();
    const auto platform = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("platform: ");
    });
    ASSERT_NE(platform, lines.end()) << testing::PrintToString(lines);
    EXPECT_THAT(*platform, testing::StartsWith("platform: " + quirks.backend + " (wayland: "));
    EXPECT_THAT(*platform, testing::EndsWith("; " + quirks.keysAndWindows + ")"));
}

// The hot key is the desktop's business, and a second start hands the
// running Wordlark its wish: the panel, from the one program.
TEST(DesktopSessionTest, TheHotKeyIsTheDesktopsAndASecondStartOpensTheRunningPanel)
{
    RoadDesktop& desktop = roadDesktop();
    Road road;
    ASSERT_TRUE(road.started);
    EXPECT_TRUE(road.program.waitForLogLine(desktop.quirks().hotKeyLine))
        << testing::PrintToString(road.program.logLines());
    EXPECT_EQ(road.program.logCount(desktop.quirks().hotKeyLine), 1u);
    const auto target = desktop.window(Toolkit::qt, targetAppId);

    const CommandResult second = road.program.run();
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(desktop.waitForPanel(*target)) << desktop.keyboardHolder();
    EXPECT_EQ(road.program.logCount("app launched"), 1u);
    road.keyboard->press("Escape");
    EXPECT_TRUE(desktop.waitForKeyboard(*target)) << desktop.keyboardHolder();
}

// Qt's tray looks for an X11 tray window on every start, and warns on
// Wayland that it cannot; the warning says nothing to a user.
TEST(DesktopSessionTest, AStartWritesNoQtTrayWarning)
{
    WordlarkProgram program;
    TemporaryFolder folder;
    const auto errors = folder.path() / "errors.txt";
    ASSERT_TRUE(program.start({}, errors));
    EXPECT_THAT(readFile(errors), testing::Not(testing::HasSubstr("systemTrayWindowChanged")));
}

// With the setting on, where the compositor offers data-control (sway,
// KWin), the clipboard wl-copy held comes back once the target read the
// prompt, in every type wl-copy offered, and another program reads it as it
// was. Where it does not (mutter), nothing is read or given back, the log
// says why, and the paste lands as ever.
TEST(DesktopClipboardTest, TheClipboardIsGivenBackWhereTheDesktopLetsIt)
{
    RoadDesktop& desktop = roadDesktop();
    const std::string& notGivenBack = desktop.quirks().clipboardNotGivenBack;
    Road road;
    ASSERT_TRUE(road.started);
    road.program.writeSettings({"restoreClipboard=true"});
    const auto target = desktop.window(Toolkit::qt, targetAppId);
    const auto logHolds = [&](std::string_view start) {
        const auto lines = road.program.logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [start](const std::string& line) { return line.starts_with(start); });
    };
    const auto paste = [&] {
        road.keyboard->type("greeting");
        road.keyboard->press("Return");
        EXPECT_TRUE(waitUntil([&] { return target->text() == roadPromptText; }))
            << "the target holds \"" << target->text() << "\"";
    };
    if (!notGivenBack.empty()) {
        ASSERT_TRUE(road.openPanel(*target)) << desktop.keyboardHolder();
        EXPECT_TRUE(road.program.waitForLogLine("clipboard not given back: " + notGivenBack))
            << testing::PrintToString(road.program.logLines());
        paste();
        EXPECT_FALSE(logHolds("clipboard read")) << testing::PrintToString(road.program.logLines());
        return;
    }

    const std::string copied = "Copied on the desktop,\nGrüße";
    const auto types = [] {
        return runCommand({"wl-paste", "--list-types"}).output;
    };
    std::string copiedTypes;
    {
        ChildProcess clipboardOwner({"wl-copy", "--foreground", copied});
        ASSERT_TRUE(waitUntil([&] {
            return runCommand({"wl-paste", "--no-newline"}).output == copied;
        }));
        copiedTypes = types();
        ASSERT_TRUE(road.openPanel(*target)) << desktop.keyboardHolder();
        ASSERT_TRUE(waitUntil([&] { return logHolds("clipboard read for giving back:"); }))
            << testing::PrintToString(road.program.logLines());
        paste();
    }
    ASSERT_TRUE(road.program.waitForLogLine("clipboard given back"))
        << testing::PrintToString(road.program.logLines());
    EXPECT_EQ(runCommand({"wl-paste", "--no-newline"}).output, copied);
    EXPECT_EQ(types(), copiedTypes);
}

TEST(DesktopLayoutTest, ThePanelTypesInTheLatinLayoutAndPutsTheUsersBack)
{
    RoadDesktop& desktop = roadDesktop();
    if (!desktop.quirks().switchesLayouts)
        GTEST_SKIP() << "the desktop offers no way to switch layouts";
    Road road("us,ru");
    ASSERT_TRUE(road.started);
    const auto target = desktop.window(Toolkit::qt, targetAppId);
    ASSERT_TRUE(desktop.switchLayout(1));
    ASSERT_TRUE(waitUntil([&] { return desktop.activeLayout() == 1u; }));

    ASSERT_TRUE(road.openPanel(*target)) << desktop.keyboardHolder();
    EXPECT_TRUE(waitUntil([&] { return desktop.activeLayout() == 0u; }))
        << testing::PrintToString(road.program.logLines());
    road.keyboard->type("greeting");
    road.keyboard->press("Return");

    EXPECT_TRUE(waitUntil([&] { return target->text() == roadPromptText; }))
        << "the target holds \"" << target->text() << "\"; log "
        << testing::PrintToString(road.program.logLines());
    EXPECT_TRUE(waitUntil([&] { return desktop.activeLayout() == 1u; }));
    ASSERT_TRUE(desktop.switchLayout(0));
}

} // namespace
} // namespace wordlark::test
