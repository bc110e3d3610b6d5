#pragma once

#include <QDBusConnection>
#include <QString>
#include <cstdint>
#include <string>

namespace wordlark::gnome {

// One session of mutter's remote desktop service (org.gnome.Mutter.RemoteDesktop
// on the session bus), which lets a process of the user's type into whatever
// window has the keyboard, without a dialog. The session is created and
// started with the object and kept for its whole life. A seat without a
// keyboard of its own (a headless or remote session) gets one with the
// session's first key, which reaches no window: the constructor spends it on
// Shift alone. Every key waits for mutter's reply, which keeps them in order
// with no pause between them.
class MutterRemoteDesktop {
public:
    explicit MutterRemoteDesktop(QDBusConnection bus = QDBusConnection::sessionBus());
    ~MutterRemoteDesktop();
    MutterRemoteDesktop(const MutterRemoteDesktop&) = delete;
    MutterRemoteDesktop& operator=(const MutterRemoteDesktop&) = delete;

    // Whether the session started and mutter has accepted every key since.
    bool isStarted() const { return m_problem.empty(); }
    // Why no key can be typed, for the user; empty while the session runs.
    const std::string& problem() const { return m_problem; }

    // A key by its keysym: mutter presses the key that types it in the
    // current layout, with the Shift level it needs.
    bool sendKeysym(std::uint32_t keysym, bool pressed);
    // A key by its position (an evdev code, KEY_* of linux/input-event-codes.h).
    bool sendKeycode(std::uint32_t evdevCode, bool pressed);

private:
    bool notify(const char* method, std::uint32_t key, bool pressed);

    QDBusConnection m_bus;
    QString m_session;
    std::string m_problem;
};

} // namespace wordlark::gnome
