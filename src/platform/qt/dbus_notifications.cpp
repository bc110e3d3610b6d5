#include "dbus_notifications.h"

#include "log_categories.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>

namespace wordlark {

namespace {

// The server's own default: a notification that expires as the desktop sees
// fit.
constexpr int defaultTimeout = -1;

} // namespace

DbusNotifications::DbusNotifications(QDBusConnection bus) : m_bus(std::move(bus)) {}

void DbusNotifications::notify(const std::string& summary, const std::string& body)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The icon is the installed launcher entry's; the entry names the
    // program to the notification server.
    QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("wordlark")}};
    call << QStringLiteral("Wordlark") << 0u << QStringLiteral("wordlark")
         << QString::fromStdString(summary) << QString::fromStdString(body) << QStringList()
         << hints << defaultTimeout;
    call.setAutoStartService(true);
    // No server, or a refusal, changes nothing but the log.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), &m_calls);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_calls, [watcher, summary] {
        watcher->deleteLater();
        if (watcher->isError())
            logFailure(lcPaste,
                       "notification not shown (" + summary + "): " + describe(watcher->error()));
    });
}

} // namespace wordlark
