#include "mutter_session.h"

#include "child_process.h"
#include "wait_until.h"

#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace wordlark::test {

namespace {

const char* waylandSocketName = "wayland-mutter";

} // namespace

MutterSession::MutterSession()
{
    if (::geteuid() == 0)
        throw std::runtime_error("mutter refuses to run as root: run this test program through "
                                 "ctest, whose wrapper runs it as an unprivileged user");
    m_bus = std::make_unique<PrivateSessionBus>();
    // mkdtemp made the folder 0700, as Wayland wants XDG_RUNTIME_DIR.
    const auto runtime = m_runtimeFolder.path();
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"XDG_RUNTIME_DIR", runtime.string()},
             {"XDG_SESSION_TYPE", "wayland"},
             {"XDG_CURRENT_DESKTOP", "GNOME"},
             {"QT_QPA_PLATFORM", "wayland"},
             {"GDK_BACKEND", "wayland"},
             // GTK would look for the accessibility bus, which nobody serves here.
             {"NO_AT_BRIDGE", "1"},
             {"DISPLAY", std::nullopt},
             {"WAYLAND_DISPLAY", std::nullopt},
             {"WAYLAND_SOCKET", std::nullopt}})
        m_environment.push_back(std::make_unique<ScopedEnvironment>(name, value));

    // Mutter ends with this process even when it is killed outright (a test
    // timeout); its clients end with it.
    m_mutter = std::make_unique<ChildProcess>(std::vector<std::string>{
        "setpriv", "--pdeathsig", "TERM", "--", "sh", "-c",
        "exec mutter --headless --wayland --no-x11 --virtual-monitor 1280x800 "
        "--wayland-display \"$1\" >\"$2\" 2>&1",
        "sh", waylandSocketName, (runtime / "mutter.log").string()});
    const auto waylandSocket = runtime / waylandSocketName;
    // Ready once it serves both its remote desktop service and Wayland clients.
    const bool ready =
        runCommand(
            {"gdbus", "wait", "--session", "--timeout", "20", "org.gnome.Mutter.RemoteDesktop"})
                .exitCode == 0 &&
        waitUntil([&] { return std::filesystem::exists(waylandSocket) || !m_mutter->isRunning(); },
                  std::chrono::seconds(20)) &&
        m_mutter->isRunning();
    if (!ready)
        throw std::runtime_error("mutter did not start:\n" + log());

    // A full path: a test may point XDG_RUNTIME_DIR elsewhere and still reach mutter.
    m_waylandDisplay = waylandSocket.string();
    m_environment.push_back(
        std::make_unique<ScopedEnvironment>("WAYLAND_DISPLAY", m_waylandDisplay));
}

MutterSession::~MutterSession()
{
    m_mutter.reset();
    m_bus.reset();
    while (!m_environment.empty())
        m_environment.pop_back();
}

std::string MutterSession::log() const
{
    return readFile(m_runtimeFolder.path() / "mutter.log");
}

} // namespace wordlark::test
