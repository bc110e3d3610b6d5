// Other programs' windows through wlr foreign-toplevel management, against
// a real headless sway with native Qt windows.

#include "sway_session.h"
#include "virtual_test_keyboard.h"
#include "wayland_display.h"
#include "wayland_target_window.h"
#include "wayland_test_main.h"
#include "wayland_workspace.h"
#include "workspace_contract.h"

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

} // namespace
} // namespace wordlark::test
