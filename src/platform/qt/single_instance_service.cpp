#include "single_instance_service.h"

#include "app_logger.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace wordlark {

namespace {

constexpr int connectTimeoutMs = 1000;
// A client that has not sent its line by then is dropped, so that idle
// connections cannot pile up.
constexpr int clientTimeoutMs = 2000;
constexpr qsizetype maximumTokenLength = 200;
// Connections the kernel keeps waiting while the instance serves others.
constexpr int pendingConnections = 64;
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
    m_alive.reset();
    m_clientsHome.reset();
    m_notifier.reset();
    if (m_listener.valid()) {
        m_listener.close();
        ::unlink(QFile::encodeName(m_socketPath).constData());
    }
}

SingleInstanceService::ListenResult SingleInstanceService::fail(std::string reason)
{
    m_failure = std::move(reason);
    return ListenResult::failed;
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
    if (m_lock.valid())
        return ListenResult::listening;
    const QString folder = QFileInfo(m_socketPath).absolutePath();
    // $XDG_RUNTIME_DIR is private by definition; any other folder is checked.
    if (!isRuntimeFolder(folder) && !ensurePrivateFolder(folder))
        return fail(folder.toStdString() +
                    " is not a folder of this user's alone, which the command socket needs");
    // The lock, not the socket file, tells whether an instance runs: a socket
    // file outlives a killed instance, a lock dies with its process.
    const QByteArray lockPath = QFile::encodeName(m_socketPath + QStringLiteral(".lock"));
    FileDescriptor lock(::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.valid())
        return fail("cannot open the lock " + lockPath.toStdString() + ": " +
                    std::strerror(errno));
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
        m_lock = std::move(lock);
        return ListenResult::listening;
    }
    if (errno == EWOULDBLOCK)
        return ListenResult::otherInstance;
    return fail("cannot take the lock " + lockPath.toStdString() + ": " + std::strerror(errno));
}

SingleInstanceService::ListenResult SingleInstanceService::listen(RequestHandler handler)
{
    if (const ListenResult lock = takeLock(); lock != ListenResult::listening)
        return lock;
    const QByteArray path = QFile::encodeName(m_socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return fail(m_socketPath.toStdString() + " is longer than a socket's path may be");
    std::copy(path.begin(), path.end(), address.sun_path);

    FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener.valid())
        return fail(std::string("cannot make a socket: ") + std::strerror(errno));
    // Holding the lock, any socket file there is stale.
    ::unlink(path.constData());
    // Only this user may connect: the socket's mode, besides the folder's
    // and the peer check on every connection.
    const mode_t mask = ::umask(0077);
    const bool bound =
        ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int bindError = errno;
    ::umask(mask);
    if (!bound)
        return fail("cannot listen on " + m_socketPath.toStdString() + ": " +
                    std::strerror(bindError));
    if (::listen(listener.get(), pendingConnections) != 0) {
        const int error = errno;
        ::unlink(path.constData());
        return fail("cannot listen on " + m_socketPath.toStdString() + ": " +
                    std::strerror(error));
    }
    m_listener = std::move(listener);
    m_spare = FileDescriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    m_handler = std::move(handler);
    m_clientsHome = std::make_unique<QObject>();
    m_notifier = std::make_unique<QSocketNotifier>(m_listener.get(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { acceptConnections(); });
    return ListenResult::listening;
}

void SingleInstanceService::acceptConnections()
{
    while (m_clients < maximumClients) {
        const int client =
            ::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client >= 0) {
            serve(client);
            continue;
        }
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK)
            return;
        if (error == EINTR || error == ECONNABORTED)
            continue;
        logAcceptFailureOnce(error);
        if ((error == EMFILE || error == ENFILE) && m_spare.valid()) {
            // No descriptor left: the spare one takes the connection, which
            // is dropped, so that it does not wake the loop again at once.
            m_spare.close();
            const int dropped = ::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
            if (dropped >= 0)
                ::close(dropped);
            m_spare = FileDescriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC));
            continue;
        }
        return;
    }
    // Serving as many as it may: the others wait until one is done.
    m_notifier->setEnabled(false);
}

void SingleInstanceService::logAcceptFailureOnce(int error)
{
    if (m_acceptFailureLogged)
        return;
    m_acceptFailureLogged = true;
    AppLogger::shared().log(std::string("command socket: a connection could not be taken (") +
                            std::strerror(error) + "); the socket keeps listening");
}

void SingleInstanceService::serve(int descriptor)
{
    if (!peerIsThisUser(descriptor)) {
        ::close(descriptor);
        return;
    }
    auto* socket = new QLocalSocket(m_clientsHome.get());
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    ++m_clients;
    QObject::connect(socket, &QObject::destroyed, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.expired())
            return;
        --m_clients;
        if (!m_notifier->isEnabled()) {
            m_notifier->setEnabled(true);
            // Those that waited meanwhile are served now.
            acceptConnections();
        }
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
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

} // namespace wordlark
