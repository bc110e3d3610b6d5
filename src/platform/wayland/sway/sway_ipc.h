#pragma once

#include "posix_handles.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wordlark::wayland {

// A connection to sway's IPC socket: messages of the i3 IPC protocol (the
// "i3-ipc" magic, the payload's length and the message type as 32-bit
// integers in the machine's order, then a JSON payload). Each exchange is
// bounded by the timeout, so a compositor that stops answering costs that
// long and no more.
class SwayIpc {
public:
    enum class MessageType : std::uint32_t { runCommand = 0, getInputs = 100 };
    static constexpr std::chrono::milliseconds defaultTimeout{250};

    // Connects at once; isConnected() tells whether that worked.
    explicit SwayIpc(const std::string& socketPath,
                     std::chrono::milliseconds timeout = defaultTimeout);
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;

    // $SWAYSOCK; none when it is unset or empty.
    static std::optional<std::string> socketPathFromEnvironment();

    bool isConnected() const { return m_socket.valid(); }
    // Sends one message and returns the payload of sway's reply; none when
    // the exchange fails or runs out of time, which also closes the
    // connection (a late reply would answer the next request).
    std::optional<std::string> request(MessageType type, std::string_view payload = {});

private:
    using Deadline = std::chrono::steady_clock::time_point;

    bool send(const char* bytes, std::size_t size, Deadline deadline);
    bool receive(char* bytes, std::size_t size, Deadline deadline);
    // Waits until the socket is ready for the events (poll flags) or the deadline passes.
    bool waitFor(short events, Deadline deadline);

    FileDescriptor m_socket;
    std::chrono::milliseconds m_timeout;
};

} // namespace wordlark::wayland
