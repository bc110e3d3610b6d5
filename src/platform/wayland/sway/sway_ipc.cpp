#include "sway_ipc.h"

#include "log_categories.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace wordlark::wayland {

namespace {

constexpr std::string_view magic = "i3-ipc";
constexpr std::size_t headerSize = magic.size() + 2 * sizeof(std::uint32_t);
// Far beyond any reply Wordlark asks for; a larger length means a broken stream.
constexpr std::uint32_t largestReply = 16 * 1024 * 1024;

FileDescriptor connectTo(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return FileDescriptor();
    std::memcpy(address.sun_path, path.data(), path.size());
    // Non-blocking throughout: every wait is a poll with the deadline.
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.valid() ||
        ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return FileDescriptor();
    return socket;
}

} // namespace

SwayIpc::SwayIpc(const std::string& socketPath, std::chrono::milliseconds timeout)
    : m_socket(connectTo(socketPath)), m_timeout(timeout)
{
}

std::optional<std::string> SwayIpc::socketPathFromEnvironment()
{
    const char* path = std::getenv("SWAYSOCK");
    if (path == nullptr || *path == '\0')
        return std::nullopt;
    return std::string(path);
}

std::optional<std::string> SwayIpc::request(MessageType type, std::string_view payload)
{
    if (!m_socket.valid())
        return std::nullopt;
    const Deadline deadline = std::chrono::steady_clock::now() + m_timeout;

    std::string message(magic);
    const auto appendNumber = [&message](std::uint32_t number) {
        message.append(reinterpret_cast<const char*>(&number), sizeof number);
    };
    appendNumber(static_cast<std::uint32_t>(payload.size()));
    appendNumber(static_cast<std::uint32_t>(type));
    message.append(payload);

    std::array<char, headerSize> header{};
    std::uint32_t length = 0;
    std::uint32_t replyType = 0;
    std::string reply;
    const bool answered = [&] {
        if (!send(message.data(), message.size(), deadline) ||
            !receive(header.data(), header.size(), deadline) ||
            std::string_view(header.data(), magic.size()) != magic)
            return false;
        std::memcpy(&length, header.data() + magic.size(), sizeof length);
        std::memcpy(&replyType, header.data() + magic.size() + sizeof length, sizeof replyType);
        if (length > largestReply)
            return false;
        reply.resize(length);
        return receive(reply.data(), reply.size(), deadline) &&
               replyType == static_cast<std::uint32_t>(type);
    }();
    if (!answered) {
        // Later requests fail at once: said here, once.
        logFailure(lcWayland, "sway IPC: request " + std::to_string(static_cast<int>(type)) +
                                  " got no answer; the connection is closed");
        m_socket = FileDescriptor();
        return std::nullopt;
    }
    return reply;
}

bool SwayIpc::send(const char* bytes, std::size_t size, Deadline deadline)
{
    while (size > 0) {
        // MSG_NOSIGNAL: a compositor that went away is a failed request, not a SIGPIPE.
        const ssize_t sent = ::send(m_socket.get(), bytes, size, MSG_NOSIGNAL);
        if (sent > 0) {
            bytes += sent;
            size -= static_cast<std::size_t>(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

bool SwayIpc::receive(char* bytes, std::size_t size, Deadline deadline)
{
    while (size > 0) {
        const ssize_t received = ::recv(m_socket.get(), bytes, size, 0);
        if (received > 0) {
            bytes += received;
            size -= static_cast<std::size_t>(received);
        } else if (received < 0 && errno == EINTR) {
            continue;
        } else if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(POLLIN, deadline))
                return false;
        } else {
            return false; // closed by the other end, or an error
        }
    }
    return true;
}

bool SwayIpc::waitFor(short events, Deadline deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd descriptor{m_socket.get(), events, 0};
        const int ready = ::poll(&descriptor, 1, static_cast<int>(left.count()));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace wordlark::wayland
