#pragma once

#include "child_process.h"
#include "private_session_bus.h"
#include "scoped_environment.h"
#include "temporary_folder.h"

#include <memory>
#include <string>
#include <vector>

namespace wordlark::test {

// A headless mutter (GNOME's compositor, without the shell) for the tests of
// one program, on a private runtime folder and a private session bus of its
// own, which starts no services on demand. The constructor returns once
// mutter accepts Wayland clients and serves its remote desktop service. While
// the object lives, the process's environment points programs the test starts
// at both as native Wayland clients (WAYLAND_DISPLAY, DBUS_SESSION_BUS_ADDRESS,
// XDG_RUNTIME_DIR, XDG_SESSION_TYPE, XDG_CURRENT_DESKTOP, QT_QPA_PLATFORM,
// GDK_BACKEND; DISPLAY and WAYLAND_SOCKET unset). Mutter and the bus end with
// the object, and with this process when it is killed outright. Mutter
// refuses to run as root: see run_as_test_user.sh.
class MutterSession {
public:
    MutterSession();
    ~MutterSession();
    MutterSession(const MutterSession&) = delete;
    MutterSession& operator=(const MutterSession&) = delete;

    const std::string& waylandDisplay() const { return m_waylandDisplay; }
    const std::string& busAddress() const { return m_bus->address(); }
    // The session bus's and mutter's process ids.
    std::vector<pid_t> processes() const { return {m_bus->pid(), m_mutter->pid()}; }
    // Mutter's own output so far, for a failure message.
    std::string log() const;

private:
    std::unique_ptr<PrivateSessionBus> m_bus;
    TemporaryFolder m_runtimeFolder;
    std::vector<std::unique_ptr<ScopedEnvironment>> m_environment;
    std::unique_ptr<ChildProcess> m_mutter;
    std::string m_waylandDisplay;
};

} // namespace wordlark::test
