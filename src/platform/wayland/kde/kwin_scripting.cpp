#include "kwin_scripting.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace wordlark::wayland {

namespace {

// KWin answers at once; one that does not is not waited for long.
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

bool KwinScripting::run(const QString& name, const QString& source)
{
    const QString file = writeScript(name, source);
    if (file.isEmpty() || !m_bus.isConnected())
        return false;
    m_bus.call(scriptingCall("unloadScript", {name}), QDBus::Block, replyMilliseconds);
    const QDBusMessage loaded =
        m_bus.call(scriptingCall("loadScript", {file, name}), QDBus::Block, replyMilliseconds);
    // KWin answers -1 for a script it did not load.
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty() ||
        loaded.arguments().first().toInt() < 0)
        return false;
    if (!m_loaded.contains(name))
        m_loaded.append(name);
    const QDBusMessage started =
        m_bus.call(scriptingCall("start", {}), QDBus::Block, replyMilliseconds);
    return started.type() == QDBusMessage::ReplyMessage;
}

void KwinScripting::runWithoutWaiting(const QString& name, const QString& source)
{
    const QString file = writeScript(name, source);
    if (file.isEmpty() || !m_bus.isConnected())
        return;
    // KWin handles the calls in order: the older script goes before the new
    // one is loaded under its name, and start runs it.
    m_bus.send(scriptingCall("unloadScript", {name}));
    m_bus.send(scriptingCall("loadScript", {file, name}));
    m_bus.send(scriptingCall("start", {}));
    if (!m_loaded.contains(name))
        m_loaded.append(name);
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
