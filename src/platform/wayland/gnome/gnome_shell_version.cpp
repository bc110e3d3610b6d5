#include "gnome_shell_version.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

namespace wordlark::gnome {

namespace {

// The shell answers in a millisecond; at start-up only.
constexpr int replyMilliseconds = 500;
constexpr int firstWithPortalShortcuts = 48;

} // namespace

std::optional<int> gnomeShellMajorVersion(const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.gnome.Shell") << QStringLiteral("ShellVersion");
    // The shell belongs to the session; asking must not start anything.
    get.setAutoStartService(false);
    const QDBusMessage reply = bus.call(get, QDBus::Block, replyMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QString version = reply.arguments().first().value<QDBusVariant>().variant().toString();
    bool isNumber = false;
    const int major = version.section(QLatin1Char('.'), 0, 0).toInt(&isNumber);
    if (!isNumber || major <= 0)
        return std::nullopt;
    return major;
}

bool portalShortcutsAreGnomes(std::optional<int> shellMajorVersion)
{
    return shellMajorVersion && *shellMajorVersion >= firstWithPortalShortcuts;
}

} // namespace wordlark::gnome
