#include "kwin_scripting.h"

#include "log_categories.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace wordlark::wayland {

namespace {

// KWin answers at once; the bound only ends the wait on a hung KWin.
constexpr int replyMilliseconds = 1000;

QDBusMessage scriptingCall(const QString& method, const QList<QVariant>& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall("org.kde.KWin", "/Scripting",
                                                       "org.kde.kwin.Scripting", method);
    call.setArguments(arguments);
    // Only a running KWin has windows to script.
    call.setAutoStartService(false);
    return call;
}

// The runtime folder is private to the user, and KWin, the user's own
// process, can read it.
QString folderTemplate()
{
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime + "/wordlark-kwin-XXXXXX";
}

// Why a call failed: the D-Bus error's name and message; none for a reply.
std::optional<QString> callFailure(const QDBusMessage& answer)
{
    if (answer.type() == QDBusMessage::ReplyMessage)
        return std::nullopt;
    return QString::fromStdString(describe(QDBusError(answer)));
}

} // namespace

KwinScripting::KwinScripting(QDBusConnection bus)
    : m_bus(std::move(bus)), m_folder(folderTemplate())
{
}

KwinScripting::~KwinScripting()
{
    for (const QString& name : m_loaded)
        m_bus.send(scriptingCall("unloadScript", {name}));
}

void KwinScripting::load(const QString& name, const QString& source,
                         std::function<void(const std::optional<QString>& failure)> done)
{
    const QString file = writeScript(name, source);
    if (file.isEmpty()) {
        done(QStringLiteral("the script could not be written"));
        return;
    }
    if (!m_bus.isConnected()) {
        done(QStringLiteral("no session bus"));
        return;
    }
    // Unloaded at the end even when KWin has not answered: a hung KWin may
    // load it yet.
    if (!m_loaded.contains(name))
        m_loaded.append(name);
    // KWin refuses a name it still holds, and lets an older script under it
    // go only after answering the call that unloads it (it deletes the
    // script later): sent at once, the load was refused now and then, and
    // the script that reports windows never ran.
    ask(scriptingCall("unloadScript", {name}), [this, file, name, done = std::move(done)](
                                                   const QDBusMessage& unloaded) {
        if (const auto failure = callFailure(unloaded)) {
            done(failure);
            return;
        }
        ask(scriptingCall("loadScript", {file, name}), [this, done](const QDBusMessage& loaded) {
            if (const auto failure = callFailure(loaded)) {
                done(failure);
                return;
            }
            // KWin answers -1 for a script it did not load.
            if (loaded.arguments().isEmpty() || loaded.arguments().first().toInt() < 0) {
                done(QStringLiteral("KWin refused the script"));
                return;
            }
            ask(scriptingCall("start", {}),
                [done](const QDBusMessage& started) { done(callFailure(started)); });
        });
    });
}

void KwinScripting::ask(const QDBusMessage& call, std::function<void(const QDBusMessage&)> handler)
{
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, replyMilliseconds), &m_calls);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_calls,
                     [watcher, handler = std::move(handler)] {
                         watcher->deleteLater();
                         handler(watcher->reply());
                     });
}

QString KwinScripting::writeScript(const QString& name, const QString& source)
{
    if (!m_folder.isValid())
        return {};
    const QString path = m_folder.filePath(name + ".js");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(source.toUtf8()) < 0 ||
        !file.flush())
        return {};
    return path;
}

} // namespace wordlark::wayland
