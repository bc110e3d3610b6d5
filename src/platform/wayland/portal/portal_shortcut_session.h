#pragma once

#include "hot_key_port.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace wordlark::wayland {

// One session of the desktop portal's GlobalShortcuts interface holding the
// shortcut that opens the panel, for as long as the object lives. KDE's
// portal in Plasma 5.27 takes the shortcuts from CreateSession's options;
// newer portals take them from BindShortcuts, which is asked only when the
// session came back without the shortcut. The session token is stable, so
// the desktop keeps one entry for Wordlark across launches.
//
// Nothing waits: each step is a call whose reply, and then the portal's
// Response signal, drive the next (creating, binding where the desktop asks,
// bound). The outcome is told when the desktop has answered, and again when
// it changes the shortcut (ShortcutsChanged: the user gave it another key in
// the desktop's settings) or ends the session (Closed). Deactivated, the
// key's release, is not a press.
class PortalShortcutSession final : public QObject {
    Q_OBJECT

public:
    using OutcomeHandler = HotKeyPort::OutcomeHandler;

    // Starts opening at once (a portal that is not running yet is started by
    // the bus first); the outcome comes later.
    PortalShortcutSession(QDBusConnection bus, const QString& trigger,
                          std::function<void()> onActivated, OutcomeHandler onOutcome);
    ~PortalShortcutSession() override;

private slots:
    void handleResponse(const QDBusMessage& message);
    void handleActivated(const QDBusMessage& message);
    void handleShortcutsChanged(const QDBusMessage& message);
    void handleClosed(const QDBusMessage& message);

private:
    struct Response {
        unsigned code = 0;
        QVariantMap results;
    };
    // The portal's Response, or the refusal its request ended in.
    using Answer = std::variant<Response, HotKeyPort::Outcome>;

    // Calls a portal method that answers through a Request object and hands
    // its Response over, or a refusal: no service when the call fails (no
    // portal, or one without global shortcuts), with the D-Bus error; refused
    // when the portal took the call but gave no answer within the bound.
    void request(const QString& method, QList<QVariant> arguments, QVariantMap options,
                 std::chrono::milliseconds answerBound, std::function<void(const Answer&)> then);
    void answer(const Answer& answer);
    void created(const Answer& answer);
    void bound(const Answer& answer);
    void tell(const HotKeyPort::Outcome& outcome);

    QDBusConnection m_bus;
    QVariant m_shortcuts;
    QString m_shortcutId;
    std::function<void()> m_onActivated;
    OutcomeHandler m_onOutcome;
    QString m_sessionHandle;
    bool m_granted = false;
    unsigned m_requests = 0;
    // The request under way: its path, the step after it, its answer so
    // far (the Response may come before the call's reply), its bound.
    QString m_requestPath;
    QString m_method;
    std::function<void(const Answer&)> m_then;
    std::optional<Response> m_response;
    bool m_replied = false;
    QTimer m_answerBound;
};

} // namespace wordlark::wayland
