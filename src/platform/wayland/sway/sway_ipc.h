#pragma once

#include "posix_handles.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wordlark::wayland {

// A connection to sway's IPC socket: messages of the i3 IPC protocol (the
// "i3-ipc" magic, the payload's length and the message type as 32-bit
// integers in the machine's order, then a JSON payload). Requests are written
// without waiting and their replies handed over from the event loop, in the
// order asked: sway answers the messages of one connection in turn, so a
// reply also tells that everything asked before it has been done.
class SwayIpc final : public QObject {
public:
    enum class MessageType : std::uint32_t { runCommand = 0, getInputs = 100 };
    // Sway answers in well under a millisecond. One that has not answered
    // within this bound is hung: its requests fail and the connection is
    // closed (a late reply would answer the next request). The panel's
    // switch to a Latin layout waits for an answer, so the bound is short:
    // a switch after the user began to type would change letters mid-word.
    static constexpr std::chrono::milliseconds answerBound{250};

    // The payload of sway's reply; none when the exchange failed or ran out
    // of time.
    using Reply = std::optional<std::string>;
    using ReplyHandler = std::function<void(const Reply&)>;

    // Connects on the first request, and again after a failure.
    explicit SwayIpc(std::string socketPath, std::chrono::milliseconds bound = answerBound);
    ~SwayIpc() override;
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;

    // $SWAYSOCK; none when it is unset or empty.
    static std::optional<std::string> socketPathFromEnvironment();

    // Sends one message without waiting. The handler is called later, from
    // the event loop, never inside this call; a handler may be empty where
    // nobody needs the reply.
    void request(MessageType type, std::string_view payload, ReplyHandler handler);

private:
    struct Pending {
        MessageType type;
        ReplyHandler handler;
    };

    bool connectIfNeeded();
    // Writes what the send buffer holds as far as the socket takes it.
    void flush();
    // Reads what has come and hands over every complete reply.
    void receive();
    // Ends the connection; every request still waiting fails, after this
    // call returns to the event loop.
    void fail(const std::string& why);
    void answer(const Reply& reply);

    std::string m_socketPath;
    FileDescriptor m_socket;
    std::unique_ptr<QSocketNotifier> m_readable;
    std::unique_ptr<QSocketNotifier> m_writable;
    std::string m_sendBuffer;
    std::string m_receiveBuffer;
    std::deque<Pending> m_pending;
    // Runs while a reply is awaited: the oldest request's bound.
    QTimer m_bound;
};

} // namespace wordlark::wayland
