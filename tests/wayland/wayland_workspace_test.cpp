// Other programs' windows through wlr foreign-toplevel management, against
// a real headless sway with native Qt windows.

#include "sway_session.h"
#include "virtual_test_keyboard.h"
#include "wayland_display.h"
#include "wayland_target_window.h"
#include "wayland_test_main.h"
#include "wayland_workspace.h"
#include "workspace_contract.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace wordlark::test {
namespace {

// The protocol names no process; the window with the keyboard is sway's own
// answer.
struct WaylandWorkspaceTraits {
    static constexpr bool knowsProcesses = false;
    bool ready() { return display != nullptr; }
    WorkspacePort& port() { return workspace; }
    std::unique_ptr<WaylandTargetWindow> openTarget(const std::string& windowClass)
    {
        return std::make_unique<WaylandTargetWindow>(testSway(), WaylandTargetWindow::Toolkit::qt,
                                                     windowClass);
    }
    pid_t processOf(const WaylandTargetWindow& target) { return target.pid(); }
    bool hasKeyboard(const WaylandTargetWindow& target)
    {
        return testSway().focusedAppId() == target.appId();
    }

    // First: a window shown before the seat has a keyboard never gets it.
    VirtualTestKeyboard keyboard;
    std::unique_ptr<wayland::WaylandDisplay> display = [] {
        auto connected = wayland::WaylandDisplay::connect();
        if (connected)
            connected->startReading();
        return connected;
    }();
    wayland::WaylandWorkspace workspace{*display};
};

INSTANTIATE_TYPED_TEST_SUITE_P(Sway, WorkspaceContract, WaylandWorkspaceTraits);

// What Qt sends for the panel (the clipboard's new owner, say) waits for its
// event loop, and sway may handle Wordlark's own connection first: the
// target is asked back only once the panel has let the keyboard go, and when
// sway gives it to another window then.
TEST(WaylandWorkspaceTest, ATargetIsAskedBackOnceWordlarksWindowHasLetTheKeyboardGo)
{
    WaylandWorkspaceTraits traits;
    ASSERT_TRUE(traits.ready());
    const auto target = traits.openTarget("wordlark.target");
    ASSERT_TRUE(spinUntil([&] { return traits.workspace.frontmostApplication().has_value(); }));
    const TargetApplication targetWindow = *traits.workspace.frontmostApplication();
    const auto bystander = traits.openTarget("wordlark.bystander");

    const std::string panelId = "wordlark.panel";
    QGuiApplication::setDesktopFileName(QString::fromStdString(panelId));
    QRasterWindow panel;
    panel.resize(300, 120);
    panel.show();
    ASSERT_TRUE(spinUntil([&] { return QGuiApplication::focusWindow() == &panel; }));
    ASSERT_EQ(testSway().focusedAppId(), panelId);

    ASSERT_TRUE(traits.workspace.activate(targetWindow));
    spinFor(std::chrono::milliseconds(200));
    EXPECT_EQ(testSway().focusedAppId(), panelId);

    // Sway gives the keyboard back to the window before, the bystander.
    panel.hide();
    EXPECT_TRUE(spinUntil([&] { return traits.hasKeyboard(*target); }))
        << testSway().focusedAppId() << " has the keyboard";
}

} // namespace
} // namespace wordlark::test
