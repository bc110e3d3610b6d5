#pragma once

#include "notification_port.h"

#include <QDBusConnection>
#include <QObject>

namespace wordlark {

// Desktop notifications through org.freedesktop.Notifications on the
// session bus. The call is sent without waiting for its answer: a desktop
// without a notification server loses the message, nothing waits, and the
// failure is logged when the answer comes.
class DbusNotifications final : public NotificationPort {
public:
    explicit DbusNotifications(QDBusConnection bus = QDBusConnection::sessionBus());

    void notify(const std::string& summary, const std::string& body) override;

private:
    QDBusConnection m_bus;
    // Holds the calls under way; they end with it.
    QObject m_calls;
};

} // namespace wordlark
