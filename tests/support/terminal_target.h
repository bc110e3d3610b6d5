#pragma once

#include "child_process.h"
#include "private_session_bus.h"
#include "target_application.h"
#include "temporary_folder.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace wordlark::test {

// A terminal emulator running `cat > file`: what the terminal's program reads
// arrives in the file. The constructor returns once its window is on screen.
// GNOME Terminal's windows belong to its server, which a GnomeTerminalServer
// runs.
class TerminalTarget {
public:
    enum class Kind { xterm, sakura, alacritty, gnomeTerminal };

    explicit TerminalTarget(Kind kind);
    ~TerminalTarget();
    TerminalTarget(const TerminalTarget&) = delete;
    TerminalTarget& operator=(const TerminalTarget&) = delete;

    // 0 when the window did not appear.
    std::uint32_t windowId() const { return m_windowId; }
    // What the workspace should say about this window.
    TargetApplication application() const;
    std::string text() const { return readFile(m_file); }

private:
    std::string m_windowClass;
    TemporaryFolder m_folder;
    std::filesystem::path m_file;
    std::unique_ptr<ChildProcess> m_process;
    std::uint32_t m_windowId = 0;
};

// GNOME Terminal's server on a session bus of its own, which this process's
// environment names while the object lives (programs the test starts then
// reach it); its settings in memory. The constructor returns once it serves
// and the window that keeps it running is on screen.
class GnomeTerminalServer {
public:
    GnomeTerminalServer();
    ~GnomeTerminalServer();
    GnomeTerminalServer(const GnomeTerminalServer&) = delete;
    GnomeTerminalServer& operator=(const GnomeTerminalServer&) = delete;

private:
    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<ChildProcess> m_server;
    std::unique_ptr<ChildProcess> m_keeper;
};

} // namespace wordlark::test
