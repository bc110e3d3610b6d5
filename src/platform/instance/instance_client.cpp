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

bool setTimeout(int descriptor, int option, std::chrono::milliseconds bound)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(bound);
    const timeval timeout{
        .tv_sec = seconds.count(),
        .tv_usec = std::chrono::duration_cast<std::chrono::microseconds>(bound - seconds).count(),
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

namespace {

// Connected to this user's listener with the line written; invalid when that
// fails.
FileDescriptor handOver(const std::string& socketPath, const InstanceRequest& request)
{
    constexpr auto stepTimeout = InstanceClient::stepTimeout;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return FileDescriptor();
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);

    // Blocking, each step bounded by the socket's timeouts: a connection
    // waits for room in a full queue at most the send timeout.
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid() || !setTimeout(socket.get(), SO_SNDTIMEO, stepTimeout) ||
        !setTimeout(socket.get(), SO_RCVTIMEO, stepTimeout))
        return FileDescriptor();
    int connected = -1;
    do
        connected =
            ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (connected != 0 && errno == EINTR);
    // Never hand a command to a socket someone else put there.
    if (connected != 0 || !peerIsThisUser(socket.get()))
        return FileDescriptor();

    const std::string line = request.text();
    std::size_t written = 0;
    while (written < line.size()) {
        // No SIGPIPE when the instance has gone meanwhile: the write fails.
        const ssize_t count =
            ::send(socket.get(), line.data() + written, line.size() - written, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return FileDescriptor();
        written += static_cast<std::size_t>(count);
    }
    return socket;
}

} // namespace

bool InstanceClient::send(const InstanceRequest& request) const
{
    const FileDescriptor socket = handOver(m_socketPath, request);
    if (!socket.valid())
        return false;
    // The instance reads the line and hangs up; the line is handed over
    // either way, so a slow instance only ends the wait.
    for (;;) {
        char ignored = 0;
        const ssize_t count = ::recv(socket.get(), &ignored, 1, 0);
        if (count <= 0 && !(count < 0 && errno == EINTR))
            return true;
    }
}

std::optional<InstanceReply> InstanceClient::ask(const InstanceRequest& request) const
{
    const FileDescriptor socket = handOver(m_socketPath, request);
    if (!socket.valid())
        return std::nullopt;
    const InstanceReply noAnswer{.succeeded = false,
                                 .message = "the running Wordlark gave no answer"};
    if (!setTimeout(socket.get(), SO_RCVTIMEO, answerTimeout))
        return noAnswer;
    // The answer is one line, and the instance hangs up after it.
    std::string line;
    for (;;) {
        char buffer[4096];
        const ssize_t count = ::recv(socket.get(), buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        line.append(buffer, static_cast<std::size_t>(count));
        if (line.size() > InstanceReply::maximumLineLength)
            return noAnswer;
        if (line.find('\n') != std::string::npos)
            break;
    }
    const std::size_t end = line.find('\n');
    if (end == std::string::npos)
        return noAnswer;
    return InstanceReply::parse(std::string_view(line).substr(0, end + 1)).value_or(noAnswer);
}

} // namespace wordlark
