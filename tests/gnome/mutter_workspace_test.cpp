// The previous window under a real headless mutter: its activation is
// reported only once Wordlark's own window has let the keyboard go and the
// settle has passed, and by then mutter has given the keyboard back to it.

#include "event_loop.h"
#include "mutter_test_main.h"
#include "mutter_workspace.h"
#include "own_windows.h"
#include "wayland_target_window.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <gtest/gtest.h>
#include <optional>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;
using gnome::MutterWorkspace;
using Clock = std::chrono::steady_clock;

// A window of the test's own that takes the keyboard as Wordlark's panel does.
struct OwnWindow {
    bool show()
    {
        window.resize(200, 60);
        window.show();
        window.requestActivate();
        return spinUntil([&] { return QGuiApplication::focusWindow() == &window; });
    }

    QRasterWindow window;
};

// The activations reported, and whether the watched window had the keyboard
// at the time.
struct Reports {
    explicit Reports(MutterWorkspace& workspace, const WaylandTargetWindow* watched = nullptr)
        : subscription(
              workspace.activations().add([this, watched](const TargetApplication& target) {
                  ++count;
                  last = target;
                  at = Clock::now();
                  targetHadKeyboard = watched != nullptr && watched->hasKeyboard();
              }))
    {
    }

    int count = 0;
    std::optional<TargetApplication> last;
    Clock::time_point at;
    bool targetHadKeyboard = false;
    Subscription subscription;
};

TEST(MutterWorkspaceTest, ThePreviousWindowIsReportedOnceItHasTheKeyboardAgain)
{
    MutterWorkspace workspace;
    WaylandTargetWindow target(testMutter(), Toolkit::gtk, "wordlark.target");
    Reports reports(workspace, &target);
    OwnWindow panel;
    ASSERT_TRUE(panel.show());
    ASSERT_TRUE(spinUntil([&] { return !target.hasKeyboard(); }));
    EXPECT_TRUE(workspace.holdsKeyboard(panel.window.winId()));

    const TargetApplication previous = *workspace.frontmostApplication();
    ASSERT_TRUE(workspace.activate(previous));
    // Nothing while Wordlark's window holds the keyboard, however long.
    spinFor(MutterWorkspace::settle * 2);
    EXPECT_EQ(reports.count, 0);

    panel.window.hide();
    const auto hidden = Clock::now();
    ASSERT_TRUE(spinUntil([&] { return reports.count > 0; }));
    EXPECT_EQ(reports.last, previous);
    EXPECT_GE(reports.at - hidden, MutterWorkspace::settle);
    EXPECT_TRUE(reports.targetHadKeyboard) << "reported before mutter gave the keyboard back";
    spinFor(MutterWorkspace::settle * 2);
    EXPECT_EQ(reports.count, 1);
}

// Shown again during the settle (the hot key pressed at once), the panel
// holds the keyboard: no report until it lets go again.
TEST(MutterWorkspaceTest, TheSettleStartsAgainWhenWordlarkTakesTheKeyboardBack)
{
    MutterWorkspace workspace;
    WaylandTargetWindow target(testMutter(), Toolkit::qt, "wordlark.target");
    Reports reports(workspace);
    OwnWindow panel;
    ASSERT_TRUE(panel.show());
    ASSERT_TRUE(workspace.activate(MutterWorkspace::previousWindow()));
    panel.window.hide();
    ASSERT_TRUE(spinUntil([] { return QGuiApplication::focusWindow() == nullptr; }));
    ASSERT_TRUE(panel.show());
    spinFor(MutterWorkspace::settle * 2);
    EXPECT_EQ(reports.count, 0);

    panel.window.hide();
    EXPECT_TRUE(spinUntil([&] { return reports.count == 1; }));
    EXPECT_TRUE(target.waitForKeyboard());
}

TEST(MutterWorkspaceTest, OnlyThePreviousWindowIsATarget)
{
    MutterWorkspace workspace;
    const TargetApplication previous = MutterWorkspace::previousWindow();
    EXPECT_EQ(previous.windowId, wayland::firstForeignWindowId);
    EXPECT_EQ(workspace.frontmostApplication(), previous);
    EXPECT_TRUE(workspace.reportsActivations());
    EXPECT_FALSE(workspace.isActive(previous));
    EXPECT_TRUE(workspace.isOpen(previous));

    // Ids Qt gives Wordlark's own windows: mutter activates those itself.
    for (const std::uint64_t own : {std::uint64_t{1}, std::uint64_t{0x7f00'1234'5678}}) {
        const TargetApplication window{.windowId = own, .processId = 0, .windowClass = {}};
        EXPECT_FALSE(workspace.isOpen(window));
        EXPECT_FALSE(workspace.activate(window));
    }
    Reports reports(workspace);
    spinFor(MutterWorkspace::settle * 2);
    EXPECT_EQ(reports.count, 0);
}

} // namespace
} // namespace wordlark::test
