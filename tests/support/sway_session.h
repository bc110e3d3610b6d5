#pragma once

#include "child_process.h"
#include "scoped_environment.h"
#include "temporary_folder.h"
#include "test_compositor.h"
#include "wait_until.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wordlark::test {

// A headless sway for the tests of one program, on a private runtime folder.
// The constructor returns once sway accepts Wayland clients and IPC
// requests. While the object lives, the process's environment points
// programs the test starts at it as native Wayland clients (WAYLAND_DISPLAY,
// SWAYSOCK, XDG_RUNTIME_DIR, XDG_SESSION_TYPE, QT_QPA_PLATFORM, GDK_BACKEND;
// DISPLAY and WAYLAND_SOCKET unset). Sway refuses to run as root: see run_as_test_user.sh.
class SwaySession final : public TestCompositor {
public:
    // Lines added to the configuration, such as
    // "bindsym Mod4+Mod1+p exec /path/wordlark --open".
    explicit SwaySession(const std::vector<std::string>& configLines = {});
    ~SwaySession() override;
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    const std::string& waylandDisplay() const { return m_waylandDisplay; }
    const std::string& ipcSocket() const { return m_ipcSocket; }
    // XWayland's X display (":1"), which sway starts for its first client.
    // Not in this process's environment: set it where an X11 program is meant.
    std::string xDisplay() const override { return m_xDisplay; }
    // Sway's own output so far, for a failure message.
    std::string log() const;

    // Runs a sway command as swaymsg does; whether sway carried all of it out.
    bool runCommand(const std::string& command);
    // The JSON reply to a query such as "get_inputs" or "get_tree".
    std::string query(const std::string& type);
    // The app_id of the window with the keyboard focus (an X11 window's
    // class); empty when none has it.
    std::string focusedAppId() override;
    // Waits until the window with the app_id has the focus; whether it got it in time.
    bool waitForFocus(const std::string& appId,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) override;
    // The active layout, as sway reports it, of the keyboard with the most
    // layouts (the first of equals); none when no keyboard has several.
    std::optional<std::uint32_t> activeLayout();

private:
    TemporaryFolder m_runtimeFolder;
    std::vector<std::unique_ptr<ScopedEnvironment>> m_environment;
    std::unique_ptr<ChildProcess> m_sway;
    std::string m_waylandDisplay;
    std::string m_ipcSocket;
    std::string m_xDisplay;
};

} // namespace wordlark::test
