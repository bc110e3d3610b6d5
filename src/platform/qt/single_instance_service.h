#pragma once

#include "instance_request.h"
#include "posix_handles.h"

#include <QSocketNotifier>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace wordlark {

// One Wordlark per user session. The running instance listens on a local
// socket that only its own user can reach; a later start hands it one
// command ("open", "settings", "quit", "paste KEYWORD", "new KEYWORD") and
// exits. The command may carry the activation token the desktop gave the
// later start ("open TOKEN"), so that the window it shows may take the
// keyboard. Paste and new are answered (InstanceReply) before the instance
// hangs up. The line's text is InstanceRequest's, the client side
// InstanceClient's (no Qt).
//
// The socket keeps listening whatever its clients do: at most
// maximumClients are served at once (the others wait in the kernel's queue,
// or are refused when it is full), and a connection that cannot be taken (no
// file descriptor left) is dropped and logged once, never the socket.
class SingleInstanceService {
public:
    static constexpr int maximumClients = 16;

    using Command = InstanceRequest::Command;
    struct Request {
        Command command = Command::open;
        // Empty for none.
        QByteArray activationToken;
        // For paste and new.
        std::string keyword;

        bool operator==(const Request&) const = default;
    };
    // Answers a request that is answered, once; does nothing for the others
    // or once the client has gone.
    using Reply = std::function<void(bool succeeded, const std::string& message)>;
    using RequestHandler = std::function<void(const Request&, Reply)>;

    explicit SingleInstanceService(QString socketPath = defaultSocketPath());
    ~SingleInstanceService();
    SingleInstanceService(const SingleInstanceService&) = delete;
    SingleInstanceService& operator=(const SingleInstanceService&) = delete;

    // InstanceClient::defaultSocketPath(): $XDG_RUNTIME_DIR/wordlark.socket,
    // else a private folder of this user under the temporary directory.
    static QString defaultSocketPath();

    // Hands the command to a running instance through InstanceClient; false
    // when none answers. Needs no QCoreApplication.
    bool sendToRunningInstance(const Request& request) const;

    enum class ListenResult {
        listening,
        otherInstance, // another instance holds the socket's lock
        failed,        // the folder is not private or the socket cannot be made
    };

    // Becomes the running instance: takes the lock beside the socket for the
    // object's lifetime. Done before anything is grabbed, so that of two
    // starts at the same moment only one goes on.
    ListenResult takeLock();
    // Takes the lock unless held already and listens, replacing a socket file
    // left behind by an instance that died.
    ListenResult listen(RequestHandler handler);
    // Why the last takeLock() or listen() failed, for the user.
    const std::string& failure() const { return m_failure; }

private:
    ListenResult fail(std::string reason);
    void acceptConnections();
    void serve(int descriptor);
    void logAcceptFailureOnce(int error);

    QString m_socketPath;
    FileDescriptor m_lock;
    RequestHandler m_handler;
    FileDescriptor m_listener;
    // Held for the moment no descriptor is left: closed, it takes one
    // connection that would otherwise wake the loop again at once.
    FileDescriptor m_spare;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // The parent of the clients being served, which go with it; a client
    // that goes with it no longer counts.
    std::unique_ptr<QObject> m_clientsHome;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_clients = 0;
    bool m_acceptFailureLogged = false;
    std::string m_failure;
};

} // namespace wordlark
