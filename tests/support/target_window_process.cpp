#include "target_window_process.h"

#include "event_loop.h"

#include <stdexcept>

namespace wordlark::test {

TargetWindowProcess::TargetWindowProcess(const std::string& className) : m_className(className)
{
    const auto ready = m_folder.path() / "ready";
    m_process = std::make_unique<ChildProcess>(std::vector<std::string>{
        WORDLARK_TARGET_WINDOW, "--class", className, "--title", className + " window", "--text",
        (m_folder.path() / "text").string(), "--ready", ready.string(), "--events",
        eventsFile().string()});
    m_pid = m_process->pid();
    if (!spinUntil([&] { return !readFile(ready).empty() || !m_process->isRunning(); },
                   std::chrono::seconds(30)) ||
        readFile(ready).empty())
        throw std::runtime_error("the target window " + className + " did not appear");
    m_windowId = static_cast<std::uint32_t>(std::stoul(readFile(ready)));
}

TargetApplication TargetWindowProcess::application() const
{
    return TargetApplication{m_windowId, static_cast<std::int32_t>(m_pid), m_className};
}

std::string TargetWindowProcess::text() const
{
    return readFile(m_folder.path() / "text");
}

std::filesystem::path TargetWindowProcess::eventsFile() const
{
    return m_folder.path() / "events";
}

void TargetWindowProcess::quit()
{
    m_process->stop();
}

} // namespace wordlark::test
