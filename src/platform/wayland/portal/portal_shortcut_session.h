#pragma once

#include "hot_key_port.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QEventLoop;

namespace wordlark::wayland {

// One session of the desktop portal's GlobalShortcuts interface holding the
// shortcut that opens the panel, for as long as the object lives. KDE's
// portal in Plasma 5.27 takes the shortcuts from CreateSession's options;
// newer portals take them from BindShortcuts, which is asked only when the
// session came back without the shortcut. The session token is stable, so
// the desktop keeps one entry for Wordlark across launches.
class PortalShortcutSession final : public QObject {
    Q_OBJECT

public:
    using Opening = std::variant<std::unique_ptr<PortalShortcutSession>, HotKeyRefusal>;

    // Opens the session and waits, in a local event loop that leaves user
    // input queued, for the portal's answers (a portal that is not running
    // yet is started by the bus first).
    static Opening open(QDBusConnection bus, const QString& trigger,
                        std::function<void()> onActivated);
    ~PortalShortcutSession() override;

private slots:
    void handleResponse(const QDBusMessage& message);
    void handleActivated(const QDBusMessage& message);

private:
    PortalShortcutSession(QDBusConnection bus, QString shortcutId,
                          std::function<void()> onActivated);

    struct Response {
        unsigned code = 0;
        QVariantMap results;
    };
    // Calls a portal method that answers through a Request object and waits
    // up to answerMilliseconds for its Response. No service when the call
    // fails (no portal, or one without global shortcuts); refused when the
    // portal took the call but gave no answer in time.
    std::variant<Response, HotKeyRefusal> request(const QString& method, QList<QVariant> arguments,
                                                  QVariantMap options, int answerMilliseconds);

    QDBusConnection m_bus;
    QString m_shortcutId;
    std::function<void()> m_onActivated;
    QString m_sessionHandle;
    std::optional<Response> m_response;
    QEventLoop* m_waiting = nullptr;
    unsigned m_requests = 0;
};

} // namespace wordlark::wayland
