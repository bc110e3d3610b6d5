#include "single_instance_service.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wordlark {

namespace {

constexpr int connectTimeoutMs = 1000;
// A client that has not sent its line by then is dropped, so that idle
// connections cannot pile up.
constexpr int clientTimeoutMs = 2000;
constexpr qsizetype maximumTokenLength = 200;
// The longest line a client may send; anything longer is not a command.
constexpr qint64 maximumLineLength = 16 + maximumTokenLength;

bool isToken(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > maximumTokenLength)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::optional<SingleInstanceService::Command> commandNamed(const QByteArray& name)
{
    using Command = SingleInstanceService::Command;
    if (name == "open")
        return Command::open;
    if (name == "settings")
        return Command::settings;
    if (name == "quit")
        return Command::quit;
    return std::nullopt;
}

// Whether the peer of a connected local socket runs as this user.
bool peerIsThisUser(qintptr descriptor)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &length) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

// A folder only this user can enter: created with mode 0700 when missing,
// refused when it belongs to someone else or others may enter it.
bool ensurePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool isRuntimeFolder(const QString& folder)
{
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    return !runtime.isEmpty() && QDir::cleanPath(runtime) == QDir::cleanPath(folder);
}

} // namespace

SingleInstanceService::SingleInstanceService(QString socketPath)
    : m_socketPath(std::move(socketPath))
{
}

SingleInstanceService::~SingleInstanceService()
{
    // The server goes first: whoever takes the lock next finds no listener.
    m_server.reset();
    if (m_lockDescriptor >= 0)
        ::close(m_lockDescriptor);
}

QString SingleInstanceService::defaultSocketPath()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(runtime)))
        return QString::fromLocal8Bit(runtime) + QStringLiteral("/wordlark.socket");
    return QDir::tempPath() + QStringLiteral("/wordlark-%1/wordlark.socket").arg(::geteuid());
}

std::optional<SingleInstanceService::Request>
SingleInstanceService::parseRequest(const QByteArray& line)
{
    const QByteArray text = line.endsWith('\n') ? line.chopped(1) : line;
    const qsizetype space = text.indexOf(' ');
    const auto command = commandNamed(space < 0 ? text : text.left(space));
    if (!command)
        return std::nullopt;
    if (space < 0)
        return Request{.command = *command, .activationToken = {}};
    // Only what shows a window takes a token, and only a well-formed one.
    const QByteArray token = text.mid(space + 1);
    if (*command == Command::quit || !isToken(token))
        return std::nullopt;
    return Request{.command = *command, .activationToken = token};
}

QByteArray SingleInstanceService::requestText(const Request& request)
{
    QByteArray text;
    switch (request.command) {
    case Command::open:
        text = "open";
        break;
    case Command::settings:
        text = "settings";
        break;
    case Command::quit:
        text = "quit";
        break;
    }
    if (request.command != Command::quit && isToken(request.activationToken))
        text += ' ' + request.activationToken;
    return text + '\n';
}

bool SingleInstanceService::sendToRunningInstance(const Request& request) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    // Never hand a command to a socket someone else put there.
    if (!peerIsThisUser(socket.socketDescriptor()))
        return false;
    socket.write(requestText(request));
    if (!socket.waitForBytesWritten(connectTimeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(connectTimeoutMs);
    return true;
}

SingleInstanceService::ListenResult SingleInstanceService::takeLock()
{
    if (m_lockDescriptor >= 0)
        return ListenResult::listening;
    const QString folder = QFileInfo(m_socketPath).absolutePath();
    // $XDG_RUNTIME_DIR is private by definition; any other folder is checked.
    if (!isRuntimeFolder(folder) && !ensurePrivateFolder(folder))
        return ListenResult::failed;
    // The lock, not the socket file, tells whether an instance runs: a socket
    // file outlives a killed instance, a lock dies with its process.
    const QByteArray lockPath = QFile::encodeName(m_socketPath + QStringLiteral(".lock"));
    m_lockDescriptor =
        ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockDescriptor < 0)
        return ListenResult::failed;
    if (::flock(m_lockDescriptor, LOCK_EX | LOCK_NB) == 0)
        return ListenResult::listening;
    const bool held = errno == EWOULDBLOCK;
    ::close(m_lockDescriptor);
    m_lockDescriptor = -1;
    return held ? ListenResult::otherInstance : ListenResult::failed;
}

SingleInstanceService::ListenResult SingleInstanceService::listen(RequestHandler handler)
{
    if (const ListenResult lock = takeLock(); lock != ListenResult::listening)
        return lock;
    // Holding the lock, any socket file there is stale.
    QLocalServer::removeServer(m_socketPath);
    m_handler = std::move(handler);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        m_server.reset();
        return ListenResult::failed;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(),
                     [this] { acceptConnection(); });
    return ListenResult::listening;
}

void SingleInstanceService::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QTimer::singleShot(clientTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maximumLineLength) {
                    socket->abort();
                    socket->deleteLater();
                }
                return;
            }
            const QByteArray line = socket->readLine(maximumLineLength + 1);
            socket->abort();
            socket->deleteLater();
            if (const auto request = parseRequest(line); request && m_handler)
                m_handler(*request);
        });
    }
}

} // namespace wordlark
