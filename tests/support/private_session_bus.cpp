/*
 * Starts a dbus-daemon from a configuration written to a temporary folder, waits for its socket to
 * appear, and only then points the environment at it. A failed start therefore leaves the
 * environment as it was.
 */
#include "private_session_bus.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

namespace wordlark::test {

namespace {

std::string configuration(const std::filesystem::path& socket)
{
    return "<busconfig><type>session</type><listen>unix:path=" + socket.string() +
           "</listen><policy context=\"default\"><allow user=\"*\"/>"
           "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
           "<allow own=\"*\"/></policy></busconfig>";
}

} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    // Must come before the daemon is started, since it only affects programs executed afterwards.
    keepInheritedDescriptorsFromChildren();
    const auto socket = m_folder.path() / "bus";
    m_address = "unix:path=" + socket.string();
    const auto config = m_folder.write("session.conf", configuration(socket));
    m_daemon = std::make_unique<ChildProcess>(
        std::vector<std::string>{"setpriv", "--pdeathsig", "KILL", "--", "dbus-daemon", "--nofork",
                                 "--config-file=" + config.string()});
    for (int attempt = 0; !std::filesystem::exists(socket); ++attempt) {
        // 2000 attempts of 5 ms give the daemon about 10 seconds; one that exits early ends the
        // wait at once.
        if (attempt == 2000 || !m_daemon->isRunning())
            throw std::runtime_error("the private session bus did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_environment = std::make_unique<ScopedEnvironment>("DBUS_SESSION_BUS_ADDRESS", m_address);
}

PrivateSessionBus::~PrivateSessionBus()
{
    // The old address comes back first, so the variable never names a bus that has already ended.
    m_environment.reset();
    m_daemon.reset();
}

void keepInheritedDescriptorsFromChildren()
{
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr)
        return;
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        // The entries "." and ".." turn into 0 here, so the check against standard error drops
        // them too.
        const int descriptor = std::atoi(entry->d_name);
        // The flags are read first so that only close-on-exec is added to them. The folder's own
        // descriptor is left out, as it is closed below.
        if (descriptor > STDERR_FILENO && descriptor != own)
            ::fcntl(descriptor, F_SETFD, ::fcntl(descriptor, F_GETFD) | FD_CLOEXEC);
    }
    ::closedir(folder);
}

} // namespace wordlark::test
