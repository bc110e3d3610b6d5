/*
 * Speaks the i3 IPC protocol over a non-blocking Unix socket from Qt's event loop. request()
 * frames a message into the send buffer, queues its handler and flushes; receive() cuts the
 * incoming bytes into replies and hands each to the handler at the front of the queue, so the
 * queue must keep the order in which messages were written. A timeout, a read or write error and a
 * malformed reply all end in fail(), which drops socket, notifiers, buffers and queue together, so
 * the next request starts on a fresh stream.
 */
#include "sway_ipc.h"

#include "log_categories.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <utility>

namespace wordlark::wayland {

namespace {

constexpr std::string_view magic = "i3-ipc";
// Six bytes of magic and two 32-bit numbers make 14; the payload begins right after them.
constexpr std::size_t headerSize = magic.size() + 2 * sizeof(std::uint32_t);
// Far beyond any reply Wordlark asks for; a larger length means a broken stream.
constexpr std::uint32_t largestReply = 16 * 1024 * 1024;
// Events carry this bit in their type; Wordlark subscribes to none, but a
// stray one is passed over rather than taken for a reply.
constexpr std::uint32_t eventBit = 0x80000000u;

FileDescriptor connectTo(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for a closing NUL, which the zeroed address supplies: where
    // sun_path has 108 bytes, 107 characters are the longest taken.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return FileDescriptor();
    std::memcpy(address.sun_path, path.data(), path.size());
    // A local socket connects at once or not at all; non-blocking afterwards.
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.valid() ||
        ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return FileDescriptor();
    return socket;
}

// Copied rather than read through a cast pointer, since the numbers lie at offsets 6 and 10,
// unaligned for 32 bits. The caller must have checked that four bytes are there.
std::uint32_t numberAt(const std::string& bytes, std::size_t offset)
{
    std::uint32_t number = 0;
    std::memcpy(&number, bytes.data() + offset, sizeof number);
    return number;
}

} // namespace

SwayIpc::SwayIpc(std::string socketPath, std::chrono::milliseconds bound)
    : m_socketPath(std::move(socketPath))
{
    m_bound.setSingleShot(true);
    m_bound.setInterval(bound);
    // Running out of time fails every waiting request, not the oldest alone, because the
    // connection they share is closed.
    connect(&m_bound, &QTimer::timeout, this, [this] { fail("got no answer in time"); });
}

SwayIpc::~SwayIpc() = default;

std::optional<std::string> SwayIpc::socketPathFromEnvironment()
{
    const char* path = std::getenv("SWAYSOCK");
    if (path == nullptr || *path == '\0')
        return std::nullopt;
    return std::string(path);
}

void SwayIpc::request(MessageType type, std::string_view payload, ReplyHandler handler)
{
    // Nothing has been queued at this point, so the handler is answered from here and not through
    // fail().
    if (!connectIfNeeded()) {
        // No sway to ask: said from the event loop, as an answer would be.
        QTimer::singleShot(0, this, [handler = std::move(handler)] {
            if (handler)
                handler(std::nullopt);
        });
        return;
    }
    const auto appendNumber = [this](std::uint32_t number) {
        m_sendBuffer.append(reinterpret_cast<const char*>(&number), sizeof number);
    };
    // The length counts the payload alone: a payload of 10 bytes puts 24 on the wire. Appending
    // behind unsent bytes keeps messages whole and in order.
    m_sendBuffer.append(magic);
    appendNumber(static_cast<std::uint32_t>(payload.size()));
    appendNumber(static_cast<std::uint32_t>(type));
    m_sendBuffer.append(payload);
    // Queued before the flush, so that a failed write finds this request in the queue and answers
    // its handler with none.
    m_pending.push_back({type, std::move(handler)});
    // A timer already running is left alone; restarting it here would let a stream of new requests
    // postpone the oldest one's bound.
    if (!m_bound.isActive())
        m_bound.start();
    flush();
}

bool SwayIpc::connectIfNeeded()
{
    if (m_socket.valid())
        return true;
    m_socket = connectTo(m_socketPath);
    if (!m_socket.valid())
        return false;
    m_readable = std::make_unique<QSocketNotifier>(m_socket.get(), QSocketNotifier::Read);
    connect(m_readable.get(), &QSocketNotifier::activated, this, &SwayIpc::receive);
    m_writable = std::make_unique<QSocketNotifier>(m_socket.get(), QSocketNotifier::Write);
    // An idle socket is nearly always writable, so this notifier would fire without end if it
    // stayed on with nothing to send.
    m_writable->setEnabled(false);
    connect(m_writable.get(), &QSocketNotifier::activated, this, &SwayIpc::flush);
    return true;
}

void SwayIpc::flush()
{
    while (!m_sendBuffer.empty()) {
        // MSG_NOSIGNAL: a compositor that went away is a failed request, not a SIGPIPE.
        const ssize_t sent =
            ::send(m_socket.get(), m_sendBuffer.data(), m_sendBuffer.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            // The socket may take only a part; the rest stays at the front for the next round.
            m_sendBuffer.erase(0, static_cast<std::size_t>(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            fail(std::string("cannot write: ") + std::strerror(errno));
            return;
        }
    }
    // Woken again only while something waits to be written.
    m_writable->setEnabled(!m_sendBuffer.empty());
}

void SwayIpc::receive()
{
    // The socket is drained until it would block, and only then is the buffer parsed.
    std::array<char, 4096> chunk{};
    for (;;) {
        const ssize_t received = ::recv(m_socket.get(), chunk.data(), chunk.size(), 0);
        if (received > 0) {
            m_receiveBuffer.append(chunk.data(), static_cast<std::size_t>(received));
        } else if (received < 0 && errno == EINTR) {
            continue;
        } else if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            fail(received == 0 ? "sway closed the connection"
                               : std::string("cannot read: ") + std::strerror(errno));
            return;
        }
    }
    // The buffer may hold several replies or the beginning of one; fewer than 14 bytes wait for
    // more.
    while (m_receiveBuffer.size() >= headerSize) {
        if (std::string_view(m_receiveBuffer.data(), magic.size()) != magic) {
            fail("a reply without the protocol's magic");
            return;
        }
        const std::uint32_t length = numberAt(m_receiveBuffer, magic.size());
        const std::uint32_t type = numberAt(m_receiveBuffer, magic.size() + sizeof length);
        // Checked before waiting for the payload, or a corrupt length would keep the buffer
        // growing towards it.
        if (length > largestReply) {
            fail("a reply of " + std::to_string(length) + " bytes");
            return;
        }
        // With a length of 100, nothing is taken before 114 bytes are there; the partial reply
        // stays for the next call.
        if (m_receiveBuffer.size() < headerSize + length)
            return;
        std::string payload = m_receiveBuffer.substr(headerSize, length);
        // Taken out before the handler runs, since a handler may send a request whose failure
        // clears this buffer.
        m_receiveBuffer.erase(0, headerSize + length);
        if ((type & eventBit) != 0)
            continue;
        if (m_pending.empty() || type != static_cast<std::uint32_t>(m_pending.front().type)) {
            fail("a reply to no request of its type");
            return;
        }
        answer(payload);
        // A handler may have ended this connection.
        if (!m_socket.valid())
            return;
    }
}

void SwayIpc::answer(const Reply& reply)
{
    // The entry leaves the queue before its handler is called: the handler may call request(),
    // which appends to the queue or, on failure, empties it.
    const ReplyHandler handler = std::move(m_pending.front().handler);
    m_pending.pop_front();
    // The next oldest request gets a full bound from now on, as its turn begins with this reply.
    if (m_pending.empty())
        m_bound.stop();
    else
        m_bound.start();
    if (handler)
        handler(reply);
}

void SwayIpc::fail(const std::string& why)
{
    m_bound.stop();
    // The notifiers go before the descriptor they watch is given up.
    m_readable.reset();
    m_writable.reset();
    m_socket = FileDescriptor();
    m_sendBuffer.clear();
    m_receiveBuffer.clear();
    // Said once for the requests that were waiting; the next request
    // connects afresh.
    logFailure(lcWayland, "sway IPC: " + why + "; the connection is closed");
    // The queue is emptied at once, so requests made before the timer fires are not failed with
    // these. With this object as context, the handlers are not called if it is destroyed first.
    QTimer::singleShot(0, this, [failed = std::exchange(m_pending, {})] {
        for (const Pending& pending : failed) {
            if (pending.handler)
                pending.handler(std::nullopt);
        }
    });
}

} // namespace wordlark::wayland
