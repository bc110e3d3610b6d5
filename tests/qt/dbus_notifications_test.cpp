// Desktop notifications as a notification server receives them, over a
// session bus of the test's own.

#include "dbus_notifications.h"
#include "notification_server.h"
#include "private_session_bus.h"

#include <QDBusConnection>
#include <gtest/gtest.h>

namespace wordlark::test {
namespace {

// Opens a connection of its own to the bus at this address, apart from the process's shared
// session connection. Qt keeps it under the given name until disconnectFromBus(), and a second
// call with the same name would get the first connection back.
QDBusConnection busAt(const std::string& address, const QString& name)
{
    return QDBusConnection::connectToBus(QString::fromStdString(address), name);
}

TEST(DbusNotificationsTest, TheServerGetsTheSummaryAndTheBodyAsWritten)
{
    // Declared first, so it is destroyed last, after the server and the notifications.
    PrivateSessionBus bus;
    NotificationServer server;
    DbusNotifications notifications(busAt(bus.address(), QStringLiteral("notify-test")));

    notifications.notify("Wordlark did not paste", "Line one,\nline «two».");

    ASSERT_TRUE(server.waitForNotifications());
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].appName, "Wordlark");
    EXPECT_EQ(received[0].summary, "Wordlark did not paste");
    EXPECT_EQ(received[0].body, "Line one,\nline «two».");
    QDBusConnection::disconnectFromBus(QStringLiteral("notify-test"));
}

} // namespace
} // namespace wordlark::test
