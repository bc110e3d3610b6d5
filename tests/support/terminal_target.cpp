#include "terminal_target.h"

#include "event_loop.h"

#include <csignal>
#include <stdexcept>
#include <vector>

namespace wordlark::test {

TerminalTarget::TerminalTarget(Kind kind) : m_file(m_folder.path() / "typed")
{
    const std::string shellCommand = "cat > '" + m_file.string() + "'";
    std::vector<std::string> command;
    // Windows are found by their process, or where the server owns them by a
    // title of their own.
    std::vector<std::string> search = {"--pid"};
    switch (kind) {
    case Kind::xterm:
        command = {"xterm", "-e", "sh", "-c", shellCommand};
        m_windowClass = "XTerm";
        break;
    case Kind::sakura:
        // sakura splits its -x argument into words itself.
        command = {"env", "NO_AT_BRIDGE=1", "sakura", "-x", "sh -c \"" + shellCommand + "\""};
        m_windowClass = "Sakura";
        break;
    case Kind::alacritty:
        command = {"alacritty", "-e", "sh", "-c", shellCommand};
        m_windowClass = "Alacritty";
        break;
    case Kind::gnomeTerminal: {
        const std::string title = "wordlark-target-" + m_folder.path().filename().string();
        command = {"env",
                   "LANG=C.UTF-8",
                   "gnome-terminal",
                   "--wait",
                   "--",
                   "sh",
                   "-c",
                   "printf '\\033]0;" + title + "\\007'; echo $$ > '" +
                       (m_folder.path() / "pid").string() + "'; exec " + shellCommand};
        m_windowClass = "Gnome-terminal";
        search = {"--name", title};
        break;
    }
    }
    m_process = std::make_unique<ChildProcess>(command);
    if (search.front() == "--pid")
        search.push_back(std::to_string(m_process->pid()));
    // Some terminals map a window and replace it while they start: the window
    // counts once it is still the one found a moment later.
    // By process: several terminals of one kind may be open.
    const auto find = [&] {
        std::vector<std::string> argv = {"xdotool", "search", "--onlyvisible"};
        argv.insert(argv.end(), search.begin(), search.end());
        const auto found = runCommand(argv);
        return found.output.empty() ? 0u : static_cast<std::uint32_t>(std::stoul(found.output));
    };
    spinUntil(
        [&] {
            const std::uint32_t first = find();
            spinFor(std::chrono::milliseconds(150));
            m_windowId = first != 0 && find() == first ? first : 0;
            return m_windowId != 0;
        },
        std::chrono::seconds(20));
}

TerminalTarget::~TerminalTarget()
{
    // Ending the client leaves GNOME Terminal's window open: end what runs
    // in it, which closes it.
    const std::string shell = readFile(m_folder.path() / "pid");
    if (!shell.empty())
        ::kill(static_cast<pid_t>(std::stol(shell)), SIGTERM);
}

TargetApplication TerminalTarget::application() const
{
    return {.windowId = m_windowId, .processId = 0, .windowClass = m_windowClass};
}

GnomeTerminalServer::GnomeTerminalServer() : m_bus(std::make_unique<PrivateSessionBus>())
{
    m_server = std::make_unique<ChildProcess>(
        std::vector<std::string>{"env", "GSETTINGS_BACKEND=memory", "LANG=C.UTF-8",
                                 "NO_AT_BRIDGE=1", "/usr/libexec/gnome-terminal-server"});
    if (runCommand({"gdbus", "wait", "--session", "--timeout", "20", "org.gnome.Terminal"})
            .exitCode != 0)
        throw std::runtime_error("GNOME Terminal's server did not start");
    // The server ends with its last window: one stays open while it serves.
    // Its window is made before any the test opens, so that theirs stack
    // above it: without a window manager they all open in the screen's
    // corner at one size, and a keeper's window made after the target's
    // covered it and took the keys meant for the target.
    const std::string title = "wordlark-keeper-" + std::to_string(m_server->pid());
    m_keeper = std::make_unique<ChildProcess>(
        std::vector<std::string>{"env", "LANG=C.UTF-8", "gnome-terminal", "--wait", "--", "sh",
                                 "-c", "printf '\\033]0;" + title + "\\007'; exec sleep infinity"});
    if (!spinUntil(
            [&] {
                return !runCommand({"xdotool", "search", "--onlyvisible", "--name", title})
                            .output.empty();
            },
            std::chrono::seconds(20)))
        throw std::runtime_error("GNOME Terminal's server showed no window");
}

GnomeTerminalServer::~GnomeTerminalServer()
{
    m_keeper.reset();
    m_server.reset();
    m_bus.reset();
}

} // namespace wordlark::test
