#include "instance_client.h"

#include "peer_credentials.h"
#include "posix_handles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace wordlark {

namespace {

// The temporary folder: $TMPDIR without "." and ".." steps, doubled or
// trailing slashes, else /tmp.
std::string temporaryFolder()
{
    const char* variable = std::getenv("TMPDIR");
    if (variable == nullptr || *variable == '\0')
        return "/tmp";
    std::string folder = std::filesystem::path(variable).lexically_normal().string();
    while (folder.size() > 1 && folder.ends_with('/'))
        folder.pop_back();
    return folder;
}

bool setTimeout(int descriptor, int option)
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(InstanceClient::stepTimeout);
    const timeval timeout{
        .tv_sec = seconds.count(),
        .tv_usec = std::chrono::duration_cast<std::chrono::microseconds>(
                       InstanceClient::stepTimeout - seconds)
                       .count(),
    };
    return ::setsockopt(descriptor, SOL_SOCKET, option, &timeout, sizeof timeout) == 0;
}

} // namespace

std::string InstanceClient::defaultSocketPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/')
        return std::string(runtime) + "/wordlark.socket";
    return temporaryFolder() + "/wordlark-" + std::to_string(::geteuid()) + "/wordlark.socket";
}

InstanceClient::InstanceClient(std::string socketPath) : m_socketPath(std::move(socketPath)) {}

bool InstanceClient::send(const InstanceRequest& request) const
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (m_socketPath.empty() || m_socketPath.size() >= sizeof address.sun_path)
        return false;
    std::copy(m_socketPath.begin(), m_socketPath.end(), address.sun_path);

    // Blocking, each step bounded by the socket's timeouts: a connection
    // waits for room in a full queue at most the send timeout.
    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid() || !setTimeout(socket.get(), SO_SNDTIMEO) ||
        !setTimeout(socket.get(), SO_RCVTIMEO))
        return false;
    int connected = -1;
    do
        connected =
            ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (connected != 0 && errno == EINTR);
    // Never hand a command to a socket someone else put there.
    if (connected != 0 || !peerIsThisUser(socket.get()))
        return false;

    const std::string line = request.text();
    std::size_t written = 0;
    while (written < line.size()) {
        // No SIGPIPE when the instance has gone meanwhile: the write fails.
        const ssize_t count =
            ::send(socket.get(), line.data() + written, line.size() - written, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<std::size_t>(count);
    }
    // The instance reads the line and hangs up; the line is handed over
    // either way, so a slow instance only ends the wait.
    for (;;) {
        char ignored = 0;
        const ssize_t count = ::recv(socket.get(), &ignored, 1, 0);
        if (count <= 0 && !(count < 0 && errno == EINTR))
            return true;
    }
}

} // namespace wordlark
