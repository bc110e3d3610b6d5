#pragma once

#include "child_process.h"
#include "scoped_environment.h"
#include "temporary_folder.h"
#include "test_compositor.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wordlark::test {

// A headless KWin for the tests of one program, with a session bus of its own,
// on a private runtime folder. The constructor returns once KWin accepts
// Wayland clients and runs the script that reports the active window. While
// the object lives, the process's environment points programs the test starts
// at it as native Wayland clients of a KDE session (WAYLAND_DISPLAY,
// DBUS_SESSION_BUS_ADDRESS, XDG_* folders, QT_QPA_PLATFORM, GDK_BACKEND;
// DISPLAY and WAYLAND_SOCKET unset). KWin refuses to run as root: see
// run_as_test_user.sh.
class KwinSession final : public TestCompositor {
public:
    struct Options {
        // KWin's keyboard layouts, as the keyboard settings write them ("us,ru").
        std::string layouts = "us";
        // Programs KWin offers fake input to, through a launcher entry each
        // in the session's XDG_DATA_DIRS, as an installed package provides it;
        // the entries are the ones Wordlark writes for a build it runs from.
        std::vector<std::filesystem::path> fakeInputPrograms;
        // Further launcher entries there, as they are.
        std::vector<std::string> launcherEntries = {};
    };

    explicit KwinSession(const Options& options);
    ~KwinSession() override;
    KwinSession(const KwinSession&) = delete;
    KwinSession& operator=(const KwinSession&) = delete;

    const std::string& waylandDisplay() const { return m_waylandDisplay; }
    const std::string& busAddress() const { return m_busAddress; }
    // From starting the bus until KWin ran the reporting script.
    std::chrono::milliseconds startupTime() const { return m_startupTime; }
    // KWin's own output so far, for a failure message.
    std::string log() const;

    // The resource class KWin gives the active window (a Wayland window's
    // app_id), as KWin last reported it; empty when no window is active.
    std::string focusedAppId() override;
    bool waitForFocus(const std::string& appId,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) override;
    // Waits until KWin has removed a window with the app_id; whether it did
    // in time.
    bool waitUntilClosed(const std::string& appId);
    // KWin's active layout, asked over D-Bus; none without an answer.
    std::optional<std::uint32_t> activeLayout();
    // Switches KWin's layout over D-Bus; whether KWin did.
    bool setLayout(std::uint32_t layout);
    // Writes KWin's list of layouts as the keyboard settings do ("us,ru";
    // variants "" or ",dvorak") and tells KWin to read it again; whether the
    // signal went out. KWin drops its layouts service while it has one layout.
    bool setLayouts(const std::string& layouts, const std::string& variants = "");
    // Stops KWin (SIGSTOP) or lets it go on, as a hung KWin for its clients.
    void setFrozen(bool frozen);

private:
    void startBus();
    void startKwin();
    void loadReportingScript();
    CommandResult callKwin(const std::vector<std::string>& arguments);

    TemporaryFolder m_runtimeFolder;
    std::vector<std::unique_ptr<ScopedEnvironment>> m_environment;
    std::unique_ptr<ChildProcess> m_bus;
    std::unique_ptr<ChildProcess> m_kwin;
    std::string m_waylandDisplay;
    std::string m_busAddress;
    std::chrono::milliseconds m_startupTime{0};
};

} // namespace wordlark::test
