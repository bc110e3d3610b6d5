#pragma once

#include <QLocalServer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace wordlark {

// One Wordlark per user session. The running instance listens on a local
// socket that only its own user can reach; a later start hands it one
// command ("open", "settings", "quit") and exits. The command may carry the
// activation token the desktop gave the later start ("open TOKEN"), so that
// the window it shows may take the keyboard.
class SingleInstanceService {
public:
    enum class Command { open, settings, quit };
    struct Request {
        Command command = Command::open;
        // Empty for none.
        QByteArray activationToken;

        bool operator==(const Request&) const = default;
    };
    using RequestHandler = std::function<void(const Request&)>;

    explicit SingleInstanceService(QString socketPath = defaultSocketPath());
    ~SingleInstanceService();
    SingleInstanceService(const SingleInstanceService&) = delete;
    SingleInstanceService& operator=(const SingleInstanceService&) = delete;

    // $XDG_RUNTIME_DIR/wordlark.socket, else a private folder of this user
    // under the temporary directory.
    static QString defaultSocketPath();

    // Hands the command to a running instance; false when none answers.
    // Needs no QCoreApplication.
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

    // None for anything but a command, optionally followed (open, settings)
    // by one space and a token of 1 to 200 printable ASCII characters. A
    // token that is not that is left out of the text.
    static std::optional<Request> parseRequest(const QByteArray& line);
    static QByteArray requestText(const Request& request);

private:
    void acceptConnection();

    QString m_socketPath;
    int m_lockDescriptor = -1;
    RequestHandler m_handler;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace wordlark
