#pragma once

#include "notification_port.h"

#include <QDBusConnection>

namespace wordlark {

// Desktop notifications through org.freedesktop.Notifications on the
// session bus. The call is sent without waiting for its answer: a desktop
// without a notification server loses the message, and nothing waits.
class DbusNotifications final : public NotificationPort {
public:
    explicit DbusNotifications(QDBusConnection bus = QDBusConnection::sessionBus());

    void notify(const std::string& summary, const std::string& body) override;

private:
    QDBusConnection m_bus;
};

} // namespace wordlark
