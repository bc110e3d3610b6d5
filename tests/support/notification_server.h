#pragma once

#include "child_process.h"
#include "temporary_folder.h"

#include <memory>
#include <string>
#include <vector>

namespace wordlark::test {

// A desktop notification server on the session bus this process names
// (DBUS_SESSION_BUS_ADDRESS, a PrivateSessionBus's): it owns
// org.freedesktop.Notifications and records every Notify call. The
// constructor returns once the name is owned.
class NotificationServer {
public:
    struct Notification {
        std::string appName;
        std::string summary;
        std::string body;
    };

    NotificationServer();
    ~NotificationServer();
    NotificationServer(const NotificationServer&) = delete;
    NotificationServer& operator=(const NotificationServer&) = delete;

    // Every notification received so far, in order.
    std::vector<Notification> received() const;
    // Waits (bounded) until at least `count` have come.
    bool waitForNotifications(std::size_t count = 1) const;

private:
    TemporaryFolder m_folder;
    std::unique_ptr<ChildProcess> m_server;
};

} // namespace wordlark::test
