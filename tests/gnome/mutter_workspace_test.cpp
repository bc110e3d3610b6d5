// The previous window under a real headless mutter: its activation is
// reported only once Wordlark's own window has let the keyboard go, and then
// as soon as a window says on the accessibility bus that it became active,
// else once the settle has passed; either way mutter has given the keyboard
// back to it by then. The test mutter's session has no accessibility bus
// unless a test starts one.

#include "accessibility_bus.h"
#include "event_loop.h"
#include "mutter_test_main.h"
#include "mutter_workspace.h"
#include "own_windows.h"
#include "wayland_target_window.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;
using gnome::MutterWorkspace;
using WindowReports = gnome::AtspiActivationMonitor::State;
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
// at the time; each report may type a key at once, as a paste would.
struct Reports {
    explicit Reports(MutterWorkspace& workspace, const WaylandTargetWindow* watched = nullptr,
                     std::function<void()> onReport = {})
        : subscription(workspace.activations().add(
              [this, watched, onReport = std::move(onReport)](const TargetApplication& target) {
                  ++count;
                  last = target;
                  at = Clock::now();
                  targetHadKeyboard = watched != nullptr && watched->hasKeyboard();
                  if (onReport)
                      onReport();
              }))
    {
    }

    int count = 0;
    std::optional<TargetApplication> last;
    Clock::time_point at;
    bool targetHadKeyboard = false;
    Subscription subscription;
};

// Without an accessibility bus (a session that runs none): the settle.
TEST(MutterWorkspaceTest, ThePreviousWindowIsReportedOnceItHasTheKeyboardAgain)
{
    MutterWorkspace workspace;
    WaylandTargetWindow target(testMutter(), Toolkit::gtk, "wordlark.target");
    EXPECT_TRUE(spinUntil([&] { return workspace.windowReports() == WindowReports::silent; }))
        << "a session without an accessibility bus got one";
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

// A settle no test waits for: a report within a test's wait came from a
// window.
constexpr std::chrono::minutes endlessSettle{10};

// Windows that report their activation on the accessibility bus: GTK 3 and
// GTK 4 ones by default, Qt ones with their accessibility on. GTK 4 names
// the window's event in lower case.
class WindowReportTest : public testing::TestWithParam<Toolkit> {};

TEST_P(WindowReportTest, TheWindowsReportEndsTheWait)
{
    const AccessibilityBus accessibilityBus;
    MutterWorkspace workspace(endlessSettle);
    ASSERT_TRUE(spinUntil([&] { return workspace.windowReports() == WindowReports::listening; }))
        << "the registry did not take the subscription";
    WaylandTargetWindow target(testMutter(), GetParam(), "wordlark.target");
    // The report's key, typed at once, lands in the target only if mutter
    // has given it the keyboard by then. (The window logs its focus after it
    // reports it, at times: its log cannot tell.)
    Reports reports(workspace, nullptr, [] { testKeyboard().type("x"); });
    OwnWindow panel;

    // Shown and hidden while no paste waits: the window's reports alone
    // report nothing.
    ASSERT_TRUE(panel.show());
    ASSERT_TRUE(spinUntil([&] { return !target.hasKeyboard(); }));
    panel.window.hide();
    // Qt sends the hide to mutter while its event loop turns.
    ASSERT_TRUE(spinUntil([&] { return target.hasKeyboard(); }));
    spinFor(std::chrono::milliseconds(300));
    EXPECT_EQ(reports.count, 0);

    // Twice in a row, as two pastes go.
    for (int paste = 1; paste <= 2; ++paste) {
        ASSERT_TRUE(panel.show());
        ASSERT_TRUE(spinUntil([&] { return !target.hasKeyboard(); }));
        ASSERT_TRUE(workspace.activate(MutterWorkspace::previousWindow()));
        spinFor(std::chrono::milliseconds(300));
        EXPECT_EQ(reports.count, paste - 1) << "reported while Wordlark's window held the keyboard";

        panel.window.hide();
        ASSERT_TRUE(spinUntil([&] { return reports.count == paste; }))
            << "paste " << paste << ": no report from the " << toolkitName(GetParam()) << " window";
        EXPECT_EQ(reports.last, MutterWorkspace::previousWindow());
        const std::string typed(static_cast<std::size_t>(paste), 'x');
        EXPECT_TRUE(spinUntil([&] { return target.text() == typed; }))
            << "reported before mutter gave the keyboard back: the target holds \"" << target.text()
            << "\"";
    }
    // The window reports its activation twice (the window's event and its
    // state): one report all the same.
    spinFor(std::chrono::milliseconds(300));
    EXPECT_EQ(reports.count, 2);
}

INSTANTIATE_TEST_SUITE_P(Toolkits, WindowReportTest,
                         testing::Values(Toolkit::gtk, Toolkit::gtk4, Toolkit::qtAccessible),
                         [](const auto& info) {
                             switch (info.param) {
                             case Toolkit::gtk:
                                 return "Gtk3";
                             case Toolkit::gtk4:
                                 return "Gtk4";
                             default:
                                 return "AccessibleQt";
                             }
                         });

// A Qt window without accessibility says nothing on the bus: the settle
// serves, as without the bus.
TEST(MutterWorkspaceTest, AWindowThatReportsNothingGetsTheSettle)
{
    const AccessibilityBus accessibilityBus;
    MutterWorkspace workspace;
    ASSERT_TRUE(spinUntil([&] { return workspace.windowReports() == WindowReports::listening; }));
    WaylandTargetWindow target(testMutter(), Toolkit::qt, "wordlark.target");
    Reports reports(workspace, &target);
    OwnWindow panel;
    ASSERT_TRUE(panel.show());
    ASSERT_TRUE(spinUntil([&] { return !target.hasKeyboard(); }));
    ASSERT_TRUE(workspace.activate(MutterWorkspace::previousWindow()));

    panel.window.hide();
    const auto hidden = Clock::now();
    ASSERT_TRUE(spinUntil([&] { return reports.count > 0; }));
    EXPECT_GE(reports.at - hidden, MutterWorkspace::settle);
    EXPECT_TRUE(reports.targetHadKeyboard);
}

// Gone at any point of its start (asking for the bus's address, connecting
// on its thread, registering), a workspace ends cleanly, and a later one
// still hears the windows.
TEST(MutterWorkspaceTest, AWorkspaceMayGoWhileItConnects)
{
    const AccessibilityBus accessibilityBus;
    for (const int turns : {0, 1, 2, 5, 10, 50}) {
        MutterWorkspace workspace;
        for (int turn = 0; turn < turns; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    MutterWorkspace workspace;
    EXPECT_TRUE(spinUntil([&] { return workspace.windowReports() == WindowReports::listening; }));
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
