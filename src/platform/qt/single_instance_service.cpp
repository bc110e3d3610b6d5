#include "single_instance_service.h"

#include "app_logger.h"
#include "instance_client.h"
#include "instance_reply.h"
#include "peer_credentials.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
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

// A client that has not sent its line by then is dropped, so that idle
// connections cannot pile up.
constexpr int clientTimeoutMs = 2000;
// A client waiting for an answer is dropped when the client would have
// given up on it.
constexpr auto answerTimeout = InstanceClient::answerTimeout;
// Connections the kernel keeps waiting while the instance serves others.
constexpr int pendingConnections = 64;
constexpr qint64 maximumLineLength = InstanceRequest::maximumLineLength;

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
    // One rule for both ends of the socket.
    return QFile::decodeName(QByteArray::fromStdString(InstanceClient::defaultSocketPath()));
}

bool SingleInstanceService::sendToRunningInstance(const Request& request) const
{
    return InstanceClient(QFile::encodeName(m_socketPath).toStdString())
        .send({.command = request.command,
               .activationToken = request.activationToken.toStdString(),
               .keyword = request.keyword});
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
    FileDescriptor lock(
        ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.valid())
        return fail("cannot open the lock " + lockPath.toStdString() + ": " + std::strerror(errno));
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
        return fail("cannot listen on " + m_socketPath.toStdString() + ": " + std::strerror(error));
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
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    deadline->start(clientTimeoutMs);
    // One line is read; whatever follows it, before the answer, is not.
    QObject::connect(
        socket, &QLocalSocket::readyRead, socket,
        [this, socket, deadline, lineRead = std::make_shared<bool>(false)] {
            if (*lineRead)
                return;
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maximumLineLength) {
                    socket->abort();
                    socket->deleteLater();
                }
                return;
            }
            const QByteArray line = socket->readLine(maximumLineLength + 1);
            *lineRead = true;
            const auto request =
                InstanceRequest::parse(std::string_view(line.constData(), line.size()));
            if (!request || !InstanceRequest::isAnswered(request->command)) {
                socket->abort();
                socket->deleteLater();
            } else {
                // Kept until the answer, which may come on a later turn.
                deadline->start(static_cast<int>(answerTimeout.count()));
            }
            if (!request || !m_handler)
                return;
            Reply reply;
            if (InstanceRequest::isAnswered(request->command))
                reply = [client = QPointer<QLocalSocket>(socket)](bool succeeded,
                                                                  const std::string& message) {
                    if (!client)
                        return;
                    const std::string text =
                        InstanceReply{.succeeded = succeeded, .message = message}.text();
                    client->write(text.data(), static_cast<qint64>(text.size()));
                    // Written out before the hang-up, which then ends the socket.
                    client->disconnectFromServer();
                    if (client->state() == QLocalSocket::UnconnectedState)
                        client->deleteLater();
                };
            else
                reply = [](bool, const std::string&) {
                };
            m_handler({.command = request->command,
                       .activationToken = QByteArray::fromStdString(request->activationToken),
                       .keyword = request->keyword},
                      std::move(reply));
        });
}

} // namespace wordlark
