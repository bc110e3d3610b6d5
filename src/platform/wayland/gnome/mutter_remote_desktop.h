#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDBusMessage;

namespace wordlark::gnome {

// One session of mutter's remote desktop service (org.gnome.Mutter.RemoteDesktop
// on the session bus), which lets a process of the user's type into whatever
// window has the keyboard, without a dialog. The session is created and
// started with the object, without waiting for mutter, and kept for the
// object's whole life. Keys asked for before mutter has started it wait and
// go, in order, once it has. A seat without a keyboard of its own (a
// headless or remote session) gets one with the session's first key, which
// reaches no window: Shift alone goes first. Keys are sent without waiting
// for mutter's replies: messages on one connection arrive in the order sent,
// and mutter handles them in that order. A refusal ends the session for
// Wordlark and is told to the log with the D-Bus error's name.
class MutterRemoteDesktop final : public QObject {
    Q_OBJECT

public:
    explicit MutterRemoteDesktop(QDBusConnection bus = QDBusConnection::sessionBus());
    ~MutterRemoteDesktop() override;
    MutterRemoteDesktop(const MutterRemoteDesktop&) = delete;
    MutterRemoteDesktop& operator=(const MutterRemoteDesktop&) = delete;

    // Whether mutter has started the session: keys go at once.
    bool isStarted() const { return m_state == State::started; }
    // Whether keys may be typed: the session runs or is being started, and
    // mutter has refused nothing.
    bool isUsable() const { return m_problem.empty(); }
    // Why no key can be typed, for the user; empty while the session is usable.
    const std::string& problem() const { return m_problem; }

    // A key by its keysym: mutter presses the key that types it in the
    // current layout, with the Shift level it needs. False when the session
    // is not usable (the key goes nowhere).
    bool sendKeysym(std::uint32_t keysym, bool pressed);
    // A key by its position (an evdev code, KEY_* of linux/input-event-codes.h).
    bool sendKeycode(std::uint32_t evdevCode, bool pressed);

private:
    enum class State { creating, starting, started, ended };

    struct Key {
        const char* method;
        std::uint32_t key;
        bool pressed;
    };

    void sessionCreated(const QDBusMessage& reply);
    void sessionStarted(const QDBusMessage& reply);
    bool notify(const char* method, std::uint32_t key, bool pressed);
    void send(const Key& key);
    void end(const std::string& problem, const QDBusMessage& reply);

    QDBusConnection m_bus;
    State m_state = State::creating;
    // CreateSession while mutter has not answered it.
    std::optional<QDBusPendingCall> m_creation;
    QString m_session;
    std::vector<Key> m_waiting;
    std::string m_problem;
};

} // namespace wordlark::gnome
