// The windows as KWin reports them to Wordlark's script, against a real
// headless KWin: the workspace contract (which one is active, activation of
// another, closed windows), reports from anyone but KWin ignored, a script
// loaded again at once, and a script KWin does not load.

#include "event_loop.h"
#include "fake_platform.h"
#include "kde_test_main.h"
#include "kwin_workspace.h"
#include "platform.h"
#include "target_application_printer.h"
#include "wayland_target_window.h"
#include "workspace_contract.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QRasterWindow>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace wordlark::test {
namespace {

using Toolkit = WaylandTargetWindow::Toolkit;
using wayland::KwinWorkspace;

std::optional<std::string> frontmostClass(KwinWorkspace& workspace)
{
    const auto front = workspace.frontmostApplication();
    return front ? front->windowClass : std::nullopt;
}

// The script's reports; the window with the keyboard is KWin's own answer.
struct KwinWorkspaceTraits {
    static constexpr bool knowsProcesses = true;
    bool ready() { return workspace.reportsActivations(); }
    WorkspacePort& port() { return workspace; }
    std::unique_ptr<WaylandTargetWindow> openTarget(const std::string& windowClass)
    {
        return std::make_unique<WaylandTargetWindow>(testKwin(), Toolkit::qt, windowClass);
    }
    pid_t processOf(const WaylandTargetWindow& target) { return target.pid(); }
    bool hasKeyboard(const WaylandTargetWindow& target)
    {
        return testKwin().focusedAppId() == target.appId();
    }

    KwinWorkspace workspace{QDBusConnection::sessionBus()};
};

INSTANTIATE_TYPED_TEST_SUITE_P(Kwin, WorkspaceContract, KwinWorkspaceTraits);

// Keys typed into Wordlark's panel as it appears reach it before KWin's
// report of the panel and before Qt makes it the focus window: while a window
// of Wordlark's is shown, the window KWin last reported is not taken for the
// one in front, and it is again once KWin reports it after the panel went.
TEST(KwinWorkspaceTest, NoTargetIsActiveWhileAWindowOfWordlarksIsShown)
{
    KwinWorkspace workspace(QDBusConnection::sessionBus());
    ASSERT_TRUE(spinUntil([&] { return workspace.reportsActivations(); }));
    WaylandTargetWindow target(testKwin(), Toolkit::qt, "wordlark.behind");
    ASSERT_TRUE(spinUntil([&] { return frontmostClass(workspace) == "wordlark.behind"; }));
    const TargetApplication behind = *workspace.frontmostApplication();
    ASSERT_TRUE(workspace.isActive(behind));

    QRasterWindow panel;
    panel.resize(200, 100);
    panel.show();
    ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);
    EXPECT_FALSE(workspace.isActive(behind));
    ASSERT_TRUE(spinUntil([&] { return QGuiApplication::focusWindow() == &panel; }));
    EXPECT_FALSE(workspace.isActive(behind));

    panel.hide();
    EXPECT_TRUE(spinUntil([&] { return workspace.isActive(behind); }));
    EXPECT_TRUE(testKwin().waitForFocus("wordlark.behind"));
}

TEST(KwinWorkspaceTest, IgnoresReportsFromOtherPrograms)
{
    KwinWorkspace workspace(QDBusConnection::sessionBus());
    WaylandTargetWindow target(testKwin(), Toolkit::qt, "wordlark.real");
    ASSERT_TRUE(spinUntil([&] { return frontmostClass(workspace) == "wordlark.real"; }));

    const auto answer = runServing(
        {"dbus-send", "--session", "--print-reply",
         "--dest=" + QDBusConnection::sessionBus().baseService().toStdString(),
         "/org/wordlark/KwinWorkspace", "org.wordlark.KwinWorkspace.activated",
         "string:{01234567-89ab-cdef-0123-456789abcdef}", "string:wordlark.forged", "string:1"});
    ASSERT_EQ(answer.exitCode, 0) << answer.output;
    spinFor(std::chrono::milliseconds(50));
    EXPECT_EQ(frontmostClass(workspace), "wordlark.real");
}

// KWin deletes an unloaded script only later and refuses its name until
// then: a workspace made as the one before it goes, as when Wordlark starts
// again at once, still gets its script run, and says when it has. KWin is
// stopped meanwhile, so that it reads every call at once, as a busy KWin does.
TEST(KwinWorkspaceTest, AWorkspaceMadeAsTheOneBeforeGoesGetsItsScriptRun)
{
    auto before = std::make_unique<KwinWorkspace>(QDBusConnection::sessionBus());
    ASSERT_TRUE(spinUntil([&] { return before->reportsActivations(); }));
    testKwin().setFrozen(true);
    before.reset();
    KwinWorkspace workspace(QDBusConnection::sessionBus());
    bool ready = false;
    const Subscription waiting = workspace.whenReady([&] { ready = true; });
    spinFor(std::chrono::milliseconds(100));
    testKwin().setFrozen(false);
    EXPECT_TRUE(spinUntil([&] { return ready; }));
    EXPECT_TRUE(workspace.reportsActivations());
}

// The script is loaded without waiting: a KWin that does not answer leaves
// Wordlark reporting nothing, with the reason in the log.
TEST(KwinWorkspaceTest, AScriptKwinDoesNotLoadIsLogged)
{
    FakePlatform platform;
    platform.enableLogging();
    const Platform::Installation logging{PlatformPorts{.preferences = &platform.preferences}};
    testKwin().setFrozen(true);
    // With the D-Bus error's name, then its message.
    const std::string failure = "KWin script not loaded: org.freedesktop.DBus.Error.NoReply: ";
    const auto failureLogged = [&] {
        const auto lines = platform.logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.starts_with(failure); });
    };
    KwinWorkspace workspace(QDBusConnection::sessionBus());
    // A call that waited for KWin's answer would have given up inside.
    EXPECT_FALSE(failureLogged()) << "the script's loading waited for KWin";
    const bool logged = spinUntil(failureLogged);
    testKwin().setFrozen(false);
    EXPECT_TRUE(logged) << testing::PrintToString(platform.logLines());
    EXPECT_FALSE(workspace.reportsActivations());
}

} // namespace
} // namespace wordlark::test
