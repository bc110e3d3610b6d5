#include "terminal_target.h"

#include "event_loop.h"

#include <vector>

namespace wordlark::test {

TerminalTarget::TerminalTarget(Kind kind) : m_file(m_folder.path() / "typed")
{
    const std::string shellCommand = "cat > '" + m_file.string() + "'";
    std::vector<std::string> command;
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
    }
    m_process = std::make_unique<ChildProcess>(command);
    // Some terminals map a window and replace it while they start: the window
    // counts once it is still the one found a moment later.
    // By process: several terminals of one kind may be open.
    const auto find = [&] {
        const auto found = runCommand(
            {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(m_process->pid())});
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

TargetApplication TerminalTarget::application() const
{
    return {.windowId = m_windowId, .processId = 0, .windowClass = m_windowClass};
}

} // namespace wordlark::test
